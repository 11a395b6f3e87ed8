#!/usr/bin/env python3
"""Test helper for a category database of the file index.

  index_rows.py add <db> <path>...    store the paths (folded), best first
  index_rows.py priority <db> <path>  print the stored priority of a path
  index_rows.py use <db> <count> <path>...  the paths were opened <count> times
"""
import sqlite3
import sys


def elf_hash(data: bytes) -> int:
    h = 0
    for b in data:
        c = b - 256 if b >= 128 else b  # bytes are sign-extended
        h = ((h << 4) + (c & 0xFFFFFFFF)) & 0xFFFFFFFF
        g = h & 0xF0000000
        if g:
            h ^= g >> 24
        h &= ~g & 0xFFFFFFFF
    return h - (1 << 32) if h >= (1 << 31) else h


def fold(path: str) -> str:
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in path)


def main() -> None:
    action, db = sys.argv[1], sys.argv[2]
    con = sqlite3.connect(db)
    if action == "add":
        for t in range(5):
            con.execute(f"create table if not exists fileindex{t}(id int,filename long,fullpath long,"
                        "priority long,filehide long,primary key(id));")
        for rank, path in enumerate(sys.argv[3:]):
            p = fold(path)
            name = p.rsplit("\\", 1)[-1]
            con.execute("insert into fileindex0 values(?,?,?,?,0);",
                        (elf_hash(p.encode("utf-8")), name, p, 100000 - rank))
        con.commit()
    elif action == "use":
        for path in sys.argv[4:]:
            con.execute("update fileindex0 set priority = priority + ? where fullpath=?;",
                        (int(sys.argv[3]) << 32, fold(path)))
        con.commit()
    elif action == "priority":
        p = fold(sys.argv[3])
        row = con.execute("select priority from fileindex0 where fullpath=?;", (p,)).fetchone()
        print(row[0] if row else "none")


main()
