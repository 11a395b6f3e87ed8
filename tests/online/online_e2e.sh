#!/usr/bin/env bash
# quendo.exe against the maker's services on 127.0.0.1: at start it sends the
# Login datagram and downloads the four rule files (two of them sealed) into
# the data folder, at exit it sends Logout; with "enable_reportsomething" = 0
# no datagram leaves.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/quendo-online.XXXXXX")
server=
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

data="$WINEPREFIX/drive_c/users/$(whoami)/quendo"
rm -rf "$data"
mkdir -p "$data" "$work/rules" "$work/state"

# The published rules: two plain, two sealed with sealtool (the tool opens
# them again the way the program reads rule files).
stage="$WINEPREFIX/drive_c/quendo-online-stage"
rm -rf "$stage"
mkdir -p "$stage"
printf '{"chat":["qq","chat2"]}' >"$work/rules/relate"
printf '{"qq":"即时通讯QQ","chat2":"聊天"}' >"$stage/desc.json"
printf '{"nouse":["setup","uninst"]}' >"$work/rules/nouse"
printf '{"excludepath":["c:\\\\windows\\\\installer\\\\*"]}' >"$stage/excludepath.json"
for name in desc excludepath; do
  "$WINE64" "$QUENDO_BIN/sealtool.exe" "C:\\quendo-online-stage\\$name.json" "C:\\quendo-online-stage\\$name.sealed" \
    >/dev/null 2>&1 || fail "sealtool could not seal $name"
  cp "$stage/$name.sealed" "$work/rules/$name"
  head -c 4 "$work/rules/$name" | grep -q '^DECR$' || fail "$name is not sealed"
done

python3 "$here/maker_services.py" --rules "$work/rules" --state "$work/state" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/state/ready" ] && break; sleep 0.1; done
[ -s "$work/state/ready" ] || fail "services did not start"
http_port=$(sed -n 's/^http_port=//p' "$work/state/ready")
udp=$(sed -n 's/^udp=//p' "$work/state/ready")
echo "services: http 127.0.0.1:$http_port, report sink $udp"

write_settings() {
  printf '[participation]\r\nwebserver=http://127.0.0.1:%s\r\nupdateserver=http://127.0.0.1:%s\r\nhelpserver=http://127.0.0.1:%s\r\nreporterip=%s\r\nenable_reportsomething=%s\r\n' \
    "$http_port" "$http_port" "$http_port" "$udp" "$1" >"$data/quendo.ini"
}

datagrams() { [ -f "$work/state/datagrams.log" ] && wc -l <"$work/state/datagrams.log" || echo 0; }

# Every datagram unscrambled (16-bit words XOR 0x6B4E, an odd last byte XOR
# 0x4E), one record per line with its line end shown as \n.
records() {
  [ -f "$work/state/datagrams.log" ] || return 0
  python3 - "$work/state/datagrams.log" <<'PY'
import sys
for line in open(sys.argv[1]):
    raw = bytes.fromhex(line.strip())
    text = bytes(b ^ (0x4E if i % 2 == 0 else 0x6B) for i, b in enumerate(raw))
    print(text.decode("utf-8", "replace").replace("\n", "\\n"))
PY
}

rule_files_present() {
  for f in rule.json exedes.json nouse.json excludepath.json; do [ -s "$data/$f" ] || return 1; done
}

run_quendo() {
  "$WINE64" "$QUENDO_BIN/quendo.exe" >/dev/null 2>&1 &
  pid=$!
  "$WINE64" "$QUENDO_BIN/winctl.exe" find quendo 30000 >/dev/null 2>&1 || fail "no window titled quendo"
  for _ in $(seq 300); do rule_files_present && break; sleep 0.1; done
  rule_files_present || fail "rule files not downloaded"
}

close_quendo() {
  "$WINE64" "$QUENDO_BIN/winctl.exe" close quendo >/dev/null 2>&1 || fail "could not close the window"
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "quendo still runs after WM_CLOSE"
  wait "$pid"
  pid=
}

# Run 1: reports enabled.
write_settings 1
run_quendo
for _ in $(seq 100); do [ "$(datagrams)" -ge 1 ] && break; sleep 0.1; done
close_quendo
for _ in $(seq 50); do records | grep -q '&Type=Logout' && break; sleep 0.1; done

# The index reports its volumes and timings on its own; only the session's
# two records are this test's concern.
mapfile -t all < <(records)
mapfile -t recs < <(printf '%s\n' "${all[@]}" | grep -E '&Type=Log(in|out)')
[ "${#recs[@]}" -eq 2 ] || { printf '%s\n' "${all[@]}"; fail "expected Login and Logout, got ${#recs[@]} of them"; }
login=${recs[0]}
logout=${recs[1]}
echo "login:  $login"
echo "logout: $logout"
[[ "$login" =~ ^PID=([0-9A-F]{40})\&ClientVersion=1\.2\.0\.27\&Type=Login\&OSVersion=[^\&]+\\n$ ]] || fail "Login record: $login"
pidtext=${BASH_REMATCH[1]}
[ "$logout" = "PID=$pidtext&ClientVersion=1.2.0.27&Type=Logout\\n" ] || fail "Logout record: $logout"

for pair in relate:rule.json desc:exedes.json nouse:nouse.json excludepath:excludepath.json; do
  cmp -s "$work/rules/${pair%%:*}" "$data/${pair#*:}" || fail "${pair#*:} differs from what was served"
done
for pair in desc:exedes.json excludepath:excludepath.json; do
  "$WINE64" "$QUENDO_BIN/sealtool.exe" --open "C:\\users\\$(whoami)\\quendo\\${pair#*:}" "C:\\quendo-online-stage\\${pair%%:*}.opened" \
    >/dev/null 2>&1 || fail "sealtool --open ${pair#*:}"
  cmp -s "$stage/${pair%%:*}.json" "$stage/${pair%%:*}.opened" || fail "${pair#*:} does not open to the published text"
done

gets=$(python3 -c '
import json, sys
for line in open(sys.argv[1]):
    r = json.loads(line)
    if r["path"].startswith("/software/") and not r["path"].startswith("/software/update"):
        print(r["method"], r["path"], r["user_agent"])
' "$work/state/requests.log")
expected_gets="GET /software/relate?v=1 Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.2; .NET CLR 1.1.4322; .NET CLR 2.0.50727)
GET /software/desc?v=1 Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.2; .NET CLR 1.1.4322; .NET CLR 2.0.50727)
GET /software/nouse?v=1 Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.2; .NET CLR 1.1.4322; .NET CLR 2.0.50727)
GET /software/excludepath?v=1 Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.2; .NET CLR 1.1.4322; .NET CLR 2.0.50727)"
[ "$gets" = "$expected_gets" ] || { echo "$gets"; fail "rule requests differ"; }

# Run 2: reports switched off; the downloads still happen, no datagram leaves.
rm -f "$data"/rule.json "$data"/exedes.json "$data"/nouse.json "$data"/excludepath.json
write_settings 0
before=$(datagrams)
run_quendo
close_quendo
sleep 1
[ "$(datagrams)" -eq "$before" ] || { records; fail "datagrams sent with enable_reportsomething=0"; }

rm -rf "$stage"
echo "PASS"
