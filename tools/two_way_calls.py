#!/usr/bin/env python3
"""Lists pairs of source files that call each other both ways.

Reads the object files of a build with nm: file A uses file B when one of A's
undefined symbols is defined in B's object alone (symbols defined in several
objects, the inline functions and templates of headers, are no one's).
Usage: two_way_calls.py <nm> <build dir> <source folder>...
Exits 1 and prints the pairs when a folder holds one, 0 when none does.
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


def main():
    nm, build, folders = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3:]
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
    print(f"{len(objects)} files read, {len(pairs)} pairs that call each other both ways")
    return 1 if pairs else 0


if __name__ == "__main__":
    sys.exit(main())
