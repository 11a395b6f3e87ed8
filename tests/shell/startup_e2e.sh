#!/usr/bin/env bash
# quendo.exe from the outside: first start creates the data folder, the log
# and the first-start settings (the updater's two keys come first, written
# before the window exists); a second start ends at once with 0 and leaves
# the first window; closing the window ends the process in the shutdown order.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

data="$WINEPREFIX/drive_c/users/$(whoami)/quendo"
rm -rf "$data"

"$WINE64" "$QUENDO_BIN/quendo.exe" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 600); do
  win=$(xdotool search --name '^quendo$' 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "${win:-}" ] || fail "no window titled quendo"

[ -d "$data" ] || fail "data folder not created"
first=$(head -n1 "$data/quendo.diagnose" | tr -d '\r')
[[ "$first" =~ ^log=dumping\ started\|timestamp=[0-9]+$ ]] || fail "first log record: $first"
grep -q 'type=' "$data/quendo.diagnose" && fail "channel records with the switches off"

expected=$(cat <<'INI'
[participation]
update=0
uptfile=
DefaultSearchEngine=baidu
AutoRun=0
AlwayOnTop=0
HideMainDlgAfterRunPrg=1
SearchHideFile=0
SearchType=software
lastSoftwareSearchString=输入任意软件名，即可快速启动
lastDocSearchString=输入任意文件名，即可快速打开
lastMusicSearchString=输入任意歌曲名，即可快速播放
lastPictureSearchString=输入任意图片名，即可快速查看
lastViedoSearchString=输入任意视频名，即可快速观看
lastOtherSearchString=输入其他文件名，即可快速打开
ShowHistory=0
checkinterval=1000
enable_reportsomething=1
INI
)
# The worker stamps its scan times into the file as soon as it has scanned:
# those keys are not first-start defaults.
actual=$(iconv -f UTF-16LE -t UTF-8 "$data/quendo.ini" | sed '1s/^\xEF\xBB\xBF//' | tr -d '\r' |
  grep -Ev '^last_(scan|recent)_timestamp=')
[ "$actual" = "$expected" ] || { diff <(echo "$expected") <(echo "$actual"); fail "first-start settings differ"; }

screens="$QUENDO_WINE_STATE/../screens"
mkdir -p "$screens"
import -window root "$screens/startup.png" 2>/dev/null

start=$(date +%s%N)
"$WINE64" "$QUENDO_BIN/quendo.exe" >/dev/null 2>&1
rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$rc" -eq 0 ] || fail "second start exited $rc"
echo "second start ended after ${ms} ms"
kill -0 "$pid" 2>/dev/null || fail "first instance ended"
xdotool search --name '^quendo$' >/dev/null || fail "first window gone"
head -n1 "$data/quendo.diagnose" | grep -q 'dumping started' || fail "second start emptied the log"

# Without /f, taskkill asks the window to close (WM_CLOSE).
"$WINE_TOOLS" taskkill /im quendo.exe >/dev/null 2>&1
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "process still runs after WM_CLOSE"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after close"

order=$(grep -o 'log=shutdown|[a-z ]*' "$data/quendo.diagnose" | tr '\n' ',')
[ "$order" = "log=shutdown|updater,log=shutdown|logout,log=shutdown|services,log=shutdown|crash filter,log=shutdown|done," ] \
  || fail "shutdown order: $order"
echo "PASS"
