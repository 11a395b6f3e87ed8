#!/usr/bin/env bash
# Runs the autostart shortcut tests from a folder on C:, so that the
# program's own path is one a shortcut can name.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
work=$(mktemp -d "$WINEPREFIX/drive_c/autostart.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$QUENDO_BIN/autostart_test.exe" "$work/"
"$WINE64" "$work/autostart_test.exe" </dev/null 2>&1 | grep -Ev '^\[ (RUN|      OK) '
exit "${PIPESTATUS[0]}"
