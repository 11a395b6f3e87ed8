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
# full-keys: words with far more names than a word keeps, half repeated.
make_rule() { # make_rule <shape> <file>
  python3 - "$1" "$2" <<'PY'
import sys
shape, path = sys.argv[1], sys.argv[2]
limit = 8 * 1024 * 1024 - 64
parts, size, i = [], 2, 0
if shape == "one-key":
    head = '"\xd2\xf4\xc0\xd6":['  # a Chinese word in code page 936
    size += len(head) + 2
    while size < limit:
        item = '"%x",' % i
        parts.append(item); size += len(item); i += 1
    body = "{" + head + "".join(parts).rstrip(",") + "]}"
elif shape == "many-keys":
    while size < limit:
        item = '"%s%d":["n%d"],' % ("k" * 24, i, i)
        parts.append(item); size += len(item); i += 1
    body = "{" + "".join(parts).rstrip(",") + "}"
else:
    while size < limit:
        names = ",".join('"n%d"' % (j % 100) for j in range(200))
        item = '"w%d":[%s],' % (i, names)
        parts.append(item); size += len(item); i += 1
    body = "{" + "".join(parts).rstrip(",") + "}"
with open(path, "wb") as f:
    f.write(body.encode("latin-1"))
PY
}

log() { iconv -f GBK -t UTF-8 "$data/quendo.diagnose" 2>/dev/null; }
stamp() { log | grep -m1 "^log=$1" | sed 's/.*timestamp=//' | tr -cd '0-9'; }

for shape in none one-key many-keys full-keys; do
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
