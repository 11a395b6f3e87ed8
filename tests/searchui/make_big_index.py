#!/usr/bin/env python3
"""Fills a category database with <count> made-up rows, spread over the five
tables as the index does, for the typing benchmark.

  make_big_index.py <db> <count> <extension>
"""
import random
import sqlite3
import sys

WORDS = ("report data music photo video project budget plan notes draft summary invoice letter manual "
         "setup install player editor viewer backup archive client server update driver tool game chat "
         "mail office paint sound movie image album travel family work school study paper thesis").split()


def main() -> None:
    db, count, ext = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    rng = random.Random(7)
    con = sqlite3.connect(db)
    for t in range(5):
        con.execute(f"create table if not exists fileindex{t}(id int,filename long,fullpath long,"
                    "priority long,filehide long,primary key(id));")
    per_table = (count + 4) // 5
    rows = []
    for i in range(count):
        name = f"{rng.choice(WORDS)}_{rng.choice(WORDS)}_{i}.{ext}"
        path = f"c:\\users\\bench\\{rng.choice(WORDS)}\\{rng.choice(WORDS)}\\{name}"
        rows.append((i + 1, name, path, 100000 - rng.randrange(100000), 0, i // per_table))
    for t in range(5):
        con.executemany(f"insert into fileindex{t} values(?,?,?,?,?);",
                        [r[:5] for r in rows if r[5] == t])
    con.commit()


main()
