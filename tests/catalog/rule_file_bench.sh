#!/usr/bin/env bash
# Start-up benchmark with a hostile 8 MB "rule.json" in the data folder: for
# each shape of file (and once without one, as the baseline), the time from
# the program's start to its window, and from the diagnostic log the time
# from "startup|services" (the rule files are loaded first) to
# "startup|window". Prints the figures.
#   tests/catalog/rule_file_bench.sh <build folder>
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
state=$build/wine
"$here/../wine/session.sh" start "$state"
. "$here/../wine/env.sh"
quendo_wine_env "$state"
bin=$build/bin
winctl() { "$WINE64" "$bin/winctl.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

dir=qrulebench-$$
install="$WINEPREFIX/drive_c/$dir"
data="$WINEPREFIX/drive_c/users/$(whoami)/quendo"
mkdir -p "$install"
cp -r "$bin"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
trap 'rm -rf "$install"' EXIT

# one-key: the whole file one search word with distinct names (each load
#   used to compare every new name with every name before it);
# many-keys: distinct words with long common beginnings, one name each;
# full-keys: words with far more names than a word keeps, half repeated;
# tiny-values: one word with four million one-digit numbers, the most values
#   a file of this size holds.
# Each file stays within the 8 MB that are read at all.
make_rule() { # make_rule <shape> <file>
  python3 - "$1" "$2" <<'PY'
import sys
shape, path = sys.argv[1], sys.argv[2]
limit = 8 * 1024 * 1024
if shape == "one-key":
    head, close, item = '{"\xd2\xf4\xc0\xd6":[', ']}', lambda i: '"%x"' % i  # a Chinese word in code page 936
elif shape == "many-keys":
    head, close, item = '{', '}', lambda i: '"%s%d":["n%d"]' % ("k" * 24, i, i)
elif shape == "full-keys":
    head, close = '{', '}'
    item = lambda i: '"w%d":[%s]' % (i, ",".join('"n%d"' % (j % 100) for j in range(200)))
else:
    head, close, item = '{"\xd2\xf4\xc0\xd6":[', ']}', lambda i: '%d' % (i % 10)
parts, size, i = [head], len(head) + len(close), 0
while True:
    part = ("," if i else "") + item(i)
    if size + len(part) > limit:
        break
    parts.append(part); size += len(part); i += 1
parts.append(close)
with open(path, "wb") as f:
    f.write("".join(parts).encode("latin-1"))
PY
}

log() { iconv -f GBK -t UTF-8 "$data/quendo.diagnose" 2>/dev/null; }
stamp() { log | grep -m1 "^log=$1" | sed 's/.*timestamp=//' | tr -cd '0-9'; }

for shape in none one-key many-keys full-keys tiny-values; do
  rm -rf "$data" && mkdir -p "$data"
  printf '[participation]\r\nreporterip=127.0.0.1:9\r\nwebserver=http://127.0.0.1:9\r\nupdateserver=http://127.0.0.1:9\r\n' |
    iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"
  bytes=0
  if [ "$shape" != none ]; then
    make_rule "$shape" "$data/rule.json"
    bytes=$(stat -c %s "$data/rule.json")
  fi
  start=$(date +%s%N)
  "$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
  pid=$!
  if winctl find quendo 120000 >/dev/null; then
    shown=$(( ($(date +%s%N) - start) / 1000000 ))
    services=$(stamp "startup|services")
    window=$(stamp "startup|window")
    printf '%s: rule.json %d bytes, window after %d ms, services to window %s ms\n' \
      "$shape" "$bytes" "$shown" "$(( ${window:-0} - ${services:-0} ))"
    winctl close quendo >/dev/null
  else
    printf '%s: rule.json %d bytes, no window within 120 s\n' "$shape" "$bytes"
    kill "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
done
