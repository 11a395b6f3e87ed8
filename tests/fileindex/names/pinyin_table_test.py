#!/usr/bin/env python3
"""The reading table compiled into the program against the Unicode Han
database it was made from: every character with a reading there has exactly
those readings in the table (tones dropped, "ü" as "v"), the heteronyms 重,
乐, 行 and 长 all of theirs, and the code page 936 characters that lack
readings of their own borrow those of their variant.

  pinyin_table_test.py <Unihan_Readings.txt.bz2> <wine run script> <wine state> <pinyin_dump.exe>
"""
import bz2
import subprocess
import sys

FIELDS = {"kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013"}
# Toned and accented letters as they occur in the readings.
PLAIN = {}
for base, marked in (("a", "āáǎà"), ("e", "ēéěèêếề"), ("i", "īíǐì"), ("o", "ōóǒò"), ("u", "ūúǔù"),
                     ("v", "ǖǘǚǜü"), ("m", "ḿ"), ("n", "ńňǹ")):
    for ch in marked:
        PLAIN[ch] = base
COMBINING_TONES = "\u0300\u0301\u0304\u030c"


def plain(reading):
    out = "".join(PLAIN.get(ch, ch) for ch in reading if ch not in COMBINING_TONES)
    assert out.isascii() and out.isalpha(), reading
    return out


def database(path):
    readings = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3 or parts[1] not in FIELDS:
                continue
            found = readings.setdefault(int(parts[0][2:], 16), set())
            for item in parts[2].split():
                found.update(plain(r) for r in item.rpartition(":")[2].split(","))
    return readings


def compiled(run, state, dump):
    out = subprocess.run([run, state, dump], capture_output=True, text=True, check=True).stdout
    table = {}
    size = None
    for line in out.splitlines():
        words = line.split()
        if line.startswith("table bytes"):
            size = int(words[2])
        elif words:
            table[int(words[0], 16)] = set(words[1:])
    return table, size


def main():
    bz2_path, run, state, dump = sys.argv[1:5]
    expected = database(bz2_path)
    table, size = compiled(run, state, dump)
    failures = []
    for c, readings in sorted(expected.items()):
        if table.get(c) != readings:
            failures.append(f"U+{c:04X} {chr(c)}: table {sorted(table.get(c, []))}, database {sorted(readings)}")
    for c in sorted(set(table) - set(expected)):
        try:
            in_gbk = len(chr(c).encode("gbk")) == 2
        except UnicodeEncodeError:
            in_gbk = False
        if not in_gbk:
            failures.append(f"U+{c:04X} {chr(c)} has readings {sorted(table[c])} but neither the database nor GBK")
    musts = {"重": {"zhong", "chong"}, "乐": {"le", "yue"}, "行": {"xing", "hang"}, "长": {"chang", "zhang"},
             "绿": {"lv", "lu"}, "\uF92C": {"lang"}}
    for ch, readings in musts.items():
        if not readings <= table.get(ord(ch), set()):
            failures.append(f"{ch}: table {sorted(table.get(ord(ch), []))} lacks {sorted(readings)}")
    print(f"{len(expected)} characters of the database compared, {len(table)} in the table, {size} bytes")
    for f in failures[:40]:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


main()
