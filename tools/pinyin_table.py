#!/usr/bin/env python3
"""Turns the Mandarin readings of the Unicode Han database into the reading
table compiled into quendo.exe (fileindex/names/pinyin_table.cpp reads it).

  pinyin_table.py <Unihan_Readings.txt.bz2> <Unihan_Variants.txt.bz2>
                  <Unihan_IRGSources.txt.bz2> <output .cpp>

Readings are the union of kMandarin, kHanyuPinyin, kXHC1983 and kTGHZ2013,
tones dropped, "ü" written "v". A character of code page 936 that has no
reading of its own takes those of its compatibility or semantic variant.
Layout of the output (all read-only data):
  syllables    the distinct readings, zero-separated, sorted
  reading sets the distinct sets of syllables a character has
  pages        64 code points each from kFirst: a bitmap of the characters
               that have readings and the index of the page's first entry
  entries      one reading-set number per character with readings
"""
import bz2
import re
import sys
import unicodedata

FIELDS = ("kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013")
VARIANT_FIELDS = ("kCompatibilityVariant", "kSemanticVariant", "kZVariant", "kSpecializedSemanticVariant")
FIRST = 0x3000
PAGE = 64


def lines(path):
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            yield line.rstrip("\n").split("\t")


def plain(reading):
    """The reading as typed: tone marks dropped, ü as v."""
    out = ""
    for ch in unicodedata.normalize("NFD", reading):
        if ch == "\u0308":  # the diaeresis of ü
            out = out[:-1] + "v"
        elif not unicodedata.combining(ch):
            out += ch
    out = out.lower()
    if not re.fullmatch(r"[a-z]+", out):
        raise SystemExit(f"pinyin_table: unexpected reading {reading!r}")
    return out


def read_readings(path):
    readings = {}
    for cp, field, value in lines(path):
        if field not in FIELDS:
            continue
        found = readings.setdefault(int(cp[2:], 16), set())
        for entry in value.split(" "):
            # kHanyuPinyin, kXHC1983 and kTGHZ2013 put locations before a ":".
            for reading in entry.split(":")[-1].split(","):
                found.add(plain(reading))
    return readings


def read_variants(paths):
    variants = {}
    for path in paths:
        for cp, field, value in lines(path):
            if field in VARIANT_FIELDS:
                targets = [int(v, 16) for v in re.findall(r"U\+([0-9A-F]+)", value)]
                variants.setdefault(int(cp[2:], 16), []).extend(targets)
    return variants


def gbk_han():
    for cp in range(0x3000, 0x10000):
        ch = chr(cp)
        try:
            if len(ch.encode("gbk")) != 2:
                continue
        except UnicodeEncodeError:
            continue
        if unicodedata.name(ch, "").startswith(("CJK UNIFIED IDEOGRAPH", "CJK COMPATIBILITY IDEOGRAPH")):
            yield cp


def fill_from_variants(readings, variants):
    missing = []
    for cp in gbk_han():
        if cp in readings:
            continue
        found = set()
        for v in variants.get(cp, []):
            found |= readings.get(v, set())
        if found:
            readings[cp] = found
        else:
            missing.append(cp)
    return missing


def c_array(ctype, name, values, per_line=16):
    rows = [", ".join(str(v) for v in values[i:i + per_line]) for i in range(0, len(values), per_line)]
    return f"extern const {ctype} {name}[] = {{\n    " + ",\n    ".join(rows) + "\n};\n"


def main():
    readings_path, variants_path, irg_path, out_path = sys.argv[1:5]
    readings = read_readings(readings_path)
    missing = fill_from_variants(readings, read_variants([variants_path, irg_path]))
    readings = {cp: r for cp, r in readings.items() if cp >= FIRST}

    syllables = sorted({s for r in readings.values() for s in r})
    syllable_id = {s: i for i, s in enumerate(syllables)}
    sets = sorted({tuple(sorted(syllable_id[s] for s in r)) for r in readings.values()}, key=lambda t: (len(t), t))
    set_id = {t: i for i, t in enumerate(sets)}

    last = max(readings)
    page_count = (last - FIRST) // PAGE + 1
    page_of, bits, bases, entries = [], [], [], []
    for page in range(page_count):
        start = FIRST + page * PAGE
        present = [cp for cp in range(start, start + PAGE) if cp in readings]
        if not present:
            page_of.append(0)
            continue
        page_of.append(len(bits) + 1)
        bits.append(sum(1 << (cp - start) for cp in present))
        bases.append(len(entries))
        entries.extend(set_id[tuple(sorted(syllable_id[s] for s in readings[cp]))] for cp in present)

    text = "".join(s + "\\0" for s in syllables)
    syllable_start, at = [], 0
    for s in syllables:
        syllable_start.append(at)
        at += len(s) + 1
    set_start, set_items = [], []
    for t in sets:
        set_start.append(len(set_items))
        set_items.extend(t)
    set_start.append(len(set_items))

    assert len(entries) < 1 << 32 and len(sets) < 1 << 16 and len(set_items) < 1 << 16 and len(bits) < 1 << 16
    out = ["// Generated by tools/pinyin_table.py from the Unicode Han database: do not edit.\n",
           '#include "fileindex/names/pinyin_table_data.h"\n\n',
           "namespace pinyin_data {\n\n",
           f"extern const uint32_t kFirst = {FIRST};\n",
           f"extern const uint32_t kPageCount = {page_count};\n",
           f"extern const uint32_t kSyllableCount = {len(syllables)};\n",
           f"extern const uint32_t kSetCount = {len(sets)};\n",
           f'extern const char kSyllableText[] = "{text}";\n',
           c_array("uint16_t", "kSyllableStart", syllable_start),
           c_array("uint16_t", "kSetStart", set_start),
           c_array("uint16_t", "kSetItems", set_items),
           c_array("uint16_t", "kPageOf", page_of),
           c_array("uint64_t", "kPageBits", [f"0x{b:x}ull" for b in bits], 4),
           c_array("uint32_t", "kPageBase", bases),
           c_array("uint16_t", "kEntries", entries),
           "\n}  // namespace pinyin_data\n"]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("".join(out))

    size = (len(text.replace("\\0", "x")) + 2 * len(syllable_start) + 2 * len(set_start) + 2 * len(set_items)
            + 2 * len(page_of) + 8 * len(bits) + 4 * len(bases) + 2 * len(entries))
    print(f"pinyin table: {len(readings)} characters, {len(syllables)} syllables, {len(sets)} reading sets, "
          f"{size} bytes; code page 936 characters without any reading in the database: "
          + (" ".join(f"U+{cp:04X}" for cp in missing) or "none"))


main()
