#!/usr/bin/env bash
# Typing benchmark: 200,000 rows in the "document" and "software" databases,
# the real window driven with xdotool, and the time of every OnEditings
# (search plus list refill) taken from the diagnostic log's begin/end records.
# Prints the median, the 95th percentile and the maximum per category.
#   tests/searchui/typing_bench.sh <build folder> [rows] [loading]
# With "loading" the typing starts as soon as the window is up, while the
# names are still being read into memory; the log's load records show when
# each category was complete.
set -u
build=$(cd "$1" && pwd)
rows=${2:-200000}
during_load=${3:-}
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
python3 "$here/make_big_index.py" "$data/document_diagnose.index" "$rows" doc
python3 "$here/make_big_index.py" "$data/software_diagnose.index" "$rows" exe
printf '[participation]\r\nreporterip=127.0.0.1:9\r\nSearchType=document\r\n' | iconv -f UTF-8 -t UTF-16LE \
  | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"

"$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
pid=$!
winctl find quendo 60000 || { echo "no window"; exit 1; }
win=$(xdotool search --name '^quendo$' | head -n1)
[ "$during_load" = loading ] || sleep 3

type_words() {
  xdotool windowfocus "$win"
  for w in report data music photo setup player backup travel; do
    xdotool type --delay 150 "$w"
    sleep 0.3
    for _ in $(seq ${#w}); do xdotool key BackSpace; sleep 0.15; done
  done
}

log() { iconv -f GBK -t UTF-8 "$data/quendo.diagnose"; }
mark=$(log | wc -l)
type_words
sleep 1
doc_from=$mark
mark=$(log | wc -l)
winctl settext quendo 1010 ""
xdotool mousemove $(( $(winctl rect quendo | cut -d' ' -f3) - 475 + 12 )) 12 click 1
sleep 1
type_words
sleep 1

# Durations of OnEditings, or with "refill" of OnEditings less its search.
durations() {  # first-line category part
  log | tail -n +"$1" | awk -v cat="$2" -v part="$3" '
    /^log=begin OnEditings / { split($0, a, "timestamp="); t0 = a[2]; s = 0; c = ($0 ~ (" " cat "\\|")); next }
    /^log=begin CMainDlg::Search/ { split($0, a, "timestamp="); s0 = a[2]; next }
    /^log=end CMainDlg::Search/ { split($0, a, "timestamp="); s += a[2] - s0; next }
    /^log=end OnEditings / { if (c) { split($0, a, "timestamp="); print a[2] - t0 - (part == "refill" ? s : 0) } c = 0 }'
}

figures() {  # label first-line category part
  durations "$2" "$3" "$4" | sort -n | awk -v label="$1" '
    { d[++n] = $1 }
    END {
      if (n == 0) { print label ": no searches"; exit }
      printf "%s: %d searches, median %d ms, p95 %d ms, max %d ms\n", label, n,
        d[int((n - 1) * 0.5) + 1], d[int((n - 1) * 0.95) + 1], d[n]
    }'
}
echo "rows per database: $rows${during_load:+ (typing started while the names load)}"
# When each category's names were complete, against the first and last search.
log | awk '/^log=begin OnEditings / && !f { split($0, a, "timestamp="); f = a[2] }
  /^log=end OnEditings / { split($0, a, "timestamp="); l = a[2] }
  /^log=file index\|names of (software|document) loaded/ { split($0, a, "timestamp="); sub(/^log=file index\|/, ""); sub(/\|timestamp=.*/, ""); m[++n] = $0; t[n] = a[2] }
  END { printf "searches from %d to %d ms (clock)\n", f, l; for (i = 1; i <= n; i++) printf "%s at %d ms\n", m[i], t[i] }' 
figures "document OnEditings" "$doc_from" document all
figures "document refill only" "$doc_from" document refill
figures "software OnEditings" "$mark" software all
figures "software refill only" "$mark" software refill
winctl close quendo
wait "$pid"
rm -rf "$install"
