#!/usr/bin/env python3
"""Lists source files that call each other both ways, or in a circle.

Reads the object files of a build with nm: file A uses file B when one of A's
undefined symbols is defined in B's object alone (symbols defined in several
objects, the inline functions and templates of headers, are no one's).
Usage: two_way_calls.py <nm> <build dir> [--ground <folder>=<base>,...] <source folder>...
With --ground, the files of that folder (the ground floor) may use only files
of their own folder and of the base folders listed after "=".
Exits 1 and prints the pairs, circles and uses of a floor above the ground
when there are any, 0 when there are none.
"""
import collections
import os
import pathlib
import subprocess
import sys


def symbols(nm, obj):
    out = subprocess.run([nm, "-g", str(obj)], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == "U":
            undefined.add(parts[1])
        elif len(parts) == 3 and parts[1] in "TDBRC":
            defined.add(parts[2])
    return defined, undefined


def source_of(obj, build):
    # <build>/<folder>/CMakeFiles/<target>.dir/<path in folder>.obj
    # (a source outside the target's folder has ".." spelled "__")
    rel = obj.relative_to(build).parts
    at = rel.index("CMakeFiles")
    path = pathlib.PurePosixPath(*rel[:at], *[".." if p == "__" else p for p in rel[at + 2:]])
    return os.path.normpath(str(path))[: -len(".obj")]


def circles(uses):
    """The strongly connected sets of more than two files (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(uses.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 2:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(uses):
        if v not in index:
            visit(v)
    return sorted(found)


def within(source, folder):
    return source == folder or source.startswith(folder + "/")


def main():
    nm, build, args = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3:]
    ground, bases = None, []
    if len(args) >= 2 and args[0] == "--ground":
        ground, _, listed = args[1].partition("=")
        bases = [b for b in listed.split(",") if b]
        args = args[2:]
    folders = args
    objects = {}
    for folder in folders:
        for obj in sorted((build / folder).rglob("*.obj")):
            if "CMakeFiles" in obj.parts:
                objects[source_of(obj, build)] = symbols(nm, obj)
    owners = collections.defaultdict(set)
    for source, (defined, _) in objects.items():
        for name in defined:
            owners[name].add(source)
    uses = collections.defaultdict(set)
    for source, (_, undefined) in objects.items():
        for name in undefined:
            if len(owners[name]) == 1:
                (owner,) = owners[name]
                if owner != source:
                    uses[source].add(owner)
    pairs = sorted({tuple(sorted((a, b))) for a in uses for b in uses[a] if a in uses.get(b, ())})
    for a, b in pairs:
        print(f"{a} <-> {b}")
    rings = circles(uses)
    for ring in rings:
        print("circle: " + " -> ".join(ring))
    above = []
    if ground:
        allowed = [ground] + bases
        for a in sorted(uses):
            if within(a, ground):
                above += [(a, b) for b in sorted(uses[a]) if not any(within(b, f) for f in allowed)]
    for a, b in above:
        print(f"{a} uses {b}, above the ground floor {ground}")
    print(f"{len(objects)} files read, {len(pairs)} pairs that call each other both ways, {len(rings)} circles"
          + (f", {len(above)} uses above {ground}" if ground else ""))
    return 1 if pairs or rings or above else 0


if __name__ == "__main__":
    sys.exit(main())
