#!/usr/bin/env bash
# Typing benchmark: 200,000 rows in the "document" and "software" databases,
# most names holding Chinese words, the real window driven with xdotool, and
# the time of every OnEditings (search plus list refill) taken from the
# diagnostic log's begin/end records. Literal keywords are typed with pinyin
# search off (as before it existed) and on, pinyin keywords of 1 to 8 letters
# with it on; then, with "fuzzy_search" on as well, keywords of several words
# in any order, initials of the names' words and keywords with one slip.
# Prints the median, the 95th percentile and the maximum per category and
# kind of keyword. Keywords with filter words ("ext:", "*.", a folder with
# its backslash) are typed after them, with both settings on; then the
# pinyin keywords' 双拼 codes with "shuangpin_scheme" = "microsoft", and
# keywords that only 模糊音 pairs spell with "fuzzy_pinyin" on.
#   tests/searchui/typing_bench.sh <build folder> [rows] [loading] [files] [picks]
# With "loading" the typing starts as soon as the window is up, while the
# names are still being read into memory; the log's load records show when
# each category was complete. With "files" every row's file exists (empty),
# so that rows pass the existence check and the list fills and paints as on
# a user's disk; without it every row is dropped as gone and each keystroke
# shows the not-found row. With "picks" each category has 2,000 picks
# learned, for keywords that the typed ones begin.
# TYPING_BENCH_EXCLUDE, when set, is written as the setting "exclude_folders"
# (entries separated by "|").
set -u
build=$(cd "$1" && pwd)
rows=${2:-200000}
during_load=
with_files=
with_picks=
for option in "${@:3}"; do
  case "$option" in
  loading) during_load=loading ;;
  files) with_files=files ;;
  picks) with_picks=picks ;;
  *) echo "unknown option $option" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
state=$build/wine
"$here/../wine/session.sh" start "$state"
. "$here/../wine/env.sh"
quendo_wine_env "$state"
bin=$build/bin
winctl() { "$WINE64" "$bin/winctl.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

dir=qbench-$$
install="$WINEPREFIX/drive_c/$dir"
data="$WINEPREFIX/drive_c/users/$(whoami)/quendo"
mkdir -p "$install"
cp -r "$bin"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
rm -rf "$data" && mkdir -p "$data"
files=${with_files:+$WINEPREFIX/drive_c}
rm -rf "$WINEPREFIX/drive_c/users/bench"
python3 "$here/make_big_index.py" "$data/document_diagnose.index" "$rows" doc chinese $files
python3 "$here/make_big_index.py" "$data/software_diagnose.index" "$rows" exe chinese $files
# The picks file of a category as the program writes it: 2,000 keywords
# that begin with the benchmark's words, each with an entry of its own.
write_picks() {  # category
  python3 - "$data/$1_picks.dat" <<'PY'
import sys
words = "report data music photo setup player backup travel baogao sj rd mp ext:doc ext:pdf music\\ photo\\".split()
lines = "".join(f"{words[i % len(words)]}{i}\tc:\\users\\bench\\picked\\p{i}.doc\n" for i in range(2000))
body = ("quendo picks 1\n" + lines).encode("utf-8")
h = 2166136261
for b in body:
    h = ((h ^ b) * 16777619) & 0xFFFFFFFF
open(sys.argv[1], "wb").write(body + f"end 2000 {h:08x}\n".encode())
PY
}
if [ -n "$with_picks" ]; then write_picks document; write_picks software; fi
write_ini() {  # category pinyin_search [fuzzy_search [shuangpin_scheme [fuzzy_pinyin]]]
  printf '[participation]\r\nreporterip=127.0.0.1:9\r\nSearchType=%s\r\npinyin_search=%s\r\nfuzzy_search=%s\r\nshuangpin_scheme=%s\r\nfuzzy_pinyin=%s\r\nlast_scan_timestamp=%s\r\nexclude_folders=%s\r\n' \
    "$1" "$2" "${3:-0}" "${4:-}" "${5:-}" "$(date +%s)" "${TYPING_BENCH_EXCLUDE:-}" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"
}
write_ini document 0

"$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
pid=$!
winctl find quendo 60000 || { echo "no window"; exit 1; }
win=$(xdotool search --name '^quendo$' | head -n1)
log() { iconv -f GBK -t UTF-8 "$data/quendo.diagnose"; }
if [ "$during_load" != loading ]; then
  # Typing starts once both categories' names are in memory.
  for _ in $(seq 240); do
    [ "$(log | grep -c '^log=file index|names of \(software\|document\) loaded')" -ge 2 ] && break
    sleep 0.5
  done
  sleep 1
fi

literal_words="report data music photo setup player backup travel"
# Readings of the Chinese words of the names: whole, initials and mixed.
pinyin_words="baogao sj yinyue zhaopian xiangmu yinyuehu hetong lvyou"
# Several words in any order (typed with their spaces), initials of the
# names' words, and one slip (a letter missing, added, changed or swapped).
several_words="data+report music+2024 plan+budget budget+report tool+game photo+album"
initials_words="rd mp2 bp pe1 sd3 tg rd1d vp"
slip_words="reprot buget musci plyer travle setpu invioce archiev"
# Filter words: extensions (one the rows have, one they have not), a
# folder with its backslash, with and without a word for the names.
filter_words="ext:doc;exe+report *.doc;exe+data music\\+plan photo\\album ext:pdf+data"
# The pinyin keywords in 微软双拼 (bao bk, gao gk, yin yn, yue yt ...), and
# keywords that only the pairs spell (zhao as zao, xiang as xian, yin as
# ying, lv as nv).
shuangpin_words="bkgk sj ynyt vkpm xdmu ynythu hets lyyb"
pairs_words="zaopian xianmu yingyue nvyou sj baogao yingyuehu hetong"
pairs="z=zh|c=ch|s=sh|n=l|an=ang|en=eng|in=ing|ian=iang"
# With each whole keyword in the box the list's paint is timed from outside:
# three repaints of the pop-up, each waited for (winctl paint).
paints=$state/paints-$$
: >"$paints"
type_words() {  # words category
  xdotool windowfocus "$win"
  for w in $1; do
    w=${w//+/ }
    xdotool type --delay 150 "$w"
    sleep 0.3
    winctl paint quendo '#32770' 3 | sed "s/^/$2 /" >>"$paints"
    xdotool windowfocus "$win"
    for _ in $(seq ${#w}); do xdotool key BackSpace; sleep 0.15; done
  done
}

lines() { log | wc -l; }
category_button() {  # pixels from the right edge
  winctl settext quendo 1010 ""
  xdotool mousemove $(( $(winctl rect quendo | cut -d' ' -f3) - $1 + 12 )) 12 click 1
  sleep 1
}
# Each phase: its first and last log line.
phase() {  # name words
  local from; from=$(lines)
  type_words "$2" "${1%%_*}"
  sleep 1
  eval "$1=\"$from $(lines)\""
}
phase doc_before "$literal_words"
write_ini document 1
phase doc_literal "$literal_words"
phase doc_pinyin "$pinyin_words"
write_ini document 1 1
phase doc_words "$several_words"
phase doc_initials "$initials_words"
phase doc_slip "$slip_words"
phase doc_pinyin2 "$pinyin_words"
phase doc_literal2 "$literal_words"
phase doc_filters "$filter_words"
write_ini document 1 1 microsoft
phase doc_shuangpin "$shuangpin_words"
write_ini document 1 1 "" "$pairs"
phase doc_pairs "$pairs_words"
category_button 475
write_ini software 0
phase sw_before "$literal_words"
write_ini software 1
phase sw_literal "$literal_words"
phase sw_pinyin "$pinyin_words"
write_ini software 1 1
phase sw_words "$several_words"
phase sw_initials "$initials_words"
phase sw_slip "$slip_words"
phase sw_pinyin2 "$pinyin_words"
phase sw_literal2 "$literal_words"
phase sw_filters "$filter_words"
write_ini software 1 1 microsoft
phase sw_shuangpin "$shuangpin_words"
write_ini software 1 1 "" "$pairs"
phase sw_pairs "$pairs_words"

# Durations of OnEditings, with "refill" of OnEditings less its search, with
# "search" of the search alone.
durations() {  # "first last" category part
  log | sed -n "${1% *},${1#* }p" | awk -v cat="$2" -v part="$3" '
    /^log=begin OnEditings / { split($0, a, "timestamp="); t0 = a[2]; s = 0; c = ($0 ~ (" " cat "\\|")); next }
    /^log=begin CMainDlg::Search/ { split($0, a, "timestamp="); s0 = a[2]; next }
    /^log=end CMainDlg::Search/ { split($0, a, "timestamp="); s += a[2] - s0; next }
    /^log=end OnEditings / { if (c) { split($0, a, "timestamp=");
      print part == "search" ? s : a[2] - t0 - (part == "refill" ? s : 0) } c = 0 }'
}

figures() {  # label "first last" category part
  durations "$2" "$3" "$4" | sort -n | awk -v label="$1" '
    { d[++n] = $1 }
    END {
      if (n == 0) { print label ": no searches"; exit }
      printf "%s: %d searches, median %d ms, p95 %d ms, max %d ms\n", label, n,
        d[int((n - 1) * 0.5) + 1], d[int((n - 1) * 0.95) + 1], d[n]
    }'
}
# By the number of letters typed: the lengths of the keywords' prefixes.
by_length() {  # label "first last" category
  log | sed -n "${2% *},${2#* }p" | awk -v cat="$3" '
    /^log=begin OnEditings / { split($0, a, "timestamp="); t0 = a[2]; c = ($0 ~ (" " cat "\\|"))
      t = $0; sub(/^log=begin OnEditings /, "", t); sub(" " cat "\\|.*$", "", t); n = length(t); next }
    /^log=end OnEditings / { if (c && n > 0) { split($0, a, "timestamp="); print n, a[2] - t0 } c = 0 }' \
    | sort -k1,1n -k2,2n | awk -v label="$1" '
    { d[$1, ++k[$1]] = $2 }
    END {
      line = label ": p95 by letters typed:"
      for (n = 1; n <= 8; n++) if (k[n]) line = line sprintf(" %d:%d ms", n, d[n, int((k[n] - 1) * 0.95) + 1])
      print line
    }'
}
echo "rows per database: $rows (names mostly with Chinese words)${during_load:+ (typing started while the names load)}${with_files:+ (the file of every row exists)}${with_picks:+ (2,000 picks learned per category)}${TYPING_BENCH_EXCLUDE:+ (exclude_folders=$TYPING_BENCH_EXCLUDE)}"
# When each category's names were complete, against the first and last search.
log | awk '/^log=begin OnEditings / && !f { split($0, a, "timestamp="); f = a[2] }
  /^log=end OnEditings / { split($0, a, "timestamp="); l = a[2] }
  /^log=file index\|names of (software|document) loaded/ { split($0, a, "timestamp="); sub(/^log=file index\|/, ""); sub(/\|timestamp=.*/, ""); m[++n] = $0; t[n] = a[2] }
  END { printf "searches from %d to %d ms (clock)\n", f, l; for (i = 1; i <= n; i++) printf "%s at %d ms\n", m[i], t[i] }'
figures "document literal, pinyin off" "$doc_before" document all
figures "document literal, pinyin on " "$doc_literal" document all
figures "document pinyin keywords    " "$doc_pinyin" document all
by_length "document pinyin keywords    " "$doc_pinyin" document
figures "document pinyin, search only " "$doc_pinyin" document search
figures "document literal, search only, pinyin off" "$doc_before" document search
figures "document literal, search only, pinyin on " "$doc_literal" document search
figures "software literal, pinyin off" "$sw_before" software all
figures "software literal, pinyin on " "$sw_literal" software all
figures "software pinyin keywords    " "$sw_pinyin" software all
by_length "software pinyin keywords    " "$sw_pinyin" software
figures "software pinyin, search only " "$sw_pinyin" software search
figures "software literal, search only, pinyin off" "$sw_before" software search
figures "software literal, search only, pinyin on " "$sw_literal" software search
for c in document software; do
  p=doc; [ "$c" = software ] && p=sw
  eval "w=\$${p}_literal2 s=\$${p}_words i=\$${p}_initials l=\$${p}_slip y=\$${p}_pinyin2 x=\$${p}_filters"
  eval "d=\$${p}_shuangpin f=\$${p}_pairs"
  figures "$c, fuzzy on: one word         " "$w" "$c" all
  figures "$c, fuzzy on: several words   " "$s" "$c" all
  figures "$c, fuzzy on: initials        " "$i" "$c" all
  figures "$c, fuzzy on: one slip        " "$l" "$c" all
  figures "$c, fuzzy on: pinyin          " "$y" "$c" all
  figures "$c, fuzzy on: initials, search only" "$i" "$c" search
  figures "$c, fuzzy on: one slip, search only" "$l" "$c" search
  figures "$c, fuzzy on: filter words    " "$x" "$c" all
  figures "$c, fuzzy on: filter words, search only" "$x" "$c" search
  figures "$c, fuzzy on: 双拼 (microsoft) " "$d" "$c" all
  by_length "$c, fuzzy on: 双拼 (microsoft) " "$d" "$c"
  figures "$c, fuzzy on: 模糊音 pairs     " "$f" "$c" all
  by_length "$c, fuzzy on: 模糊音 pairs     " "$f" "$c"
done
# The paint that follows a keystroke's refill, from the repaints above.
for c in doc sw; do
  awk -v c="$c" '$1 == c { print $2 }' "$paints" | sort -n | awk -v c="$c" '
    { d[++n] = $1 }
    END { if (n) printf "%s list paint (pop-up with its rows): %d repaints, median %.1f ms, p95 %.1f ms, max %.1f ms\n",
      c == "doc" ? "document" : "software", n, d[int((n - 1) * 0.5) + 1], d[int((n - 1) * 0.95) + 1], d[n] }'
done
rm -f "$paints"
winctl close quendo
wait "$pid"
rm -rf "$install" "$WINEPREFIX/drive_c/users/bench"
