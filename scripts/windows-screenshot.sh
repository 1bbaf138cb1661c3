#!/usr/bin/env bash
# Takes a picture of the Windows main window under Wine, for the
# documentation: after a few phrases of dialogue typed with xdotool. The
# window program of build/windows (built here when it is out of date; run
# scripts/windows.sh once first) runs on a virtual X display of its own (Xvfb,
# no window manager, so the picture has no frame) in a Wine prefix of its own
# (build/windows/wine-screenshot, with Wine's X11 display driver, where the
# tests' prefix has the null one), over a fresh copy of the starter
# knowledge; the window is found by its title, captured with xwd and
# converted to PNG. Everything it started is stopped and its temporary
# folder removed, however it ends.
#
# --editor pictures the exchange editor instead, opened from its menu
# ("Настройки", then up to its last item "Редактор"); --dpi N runs Wine's display
# at N dots per inch (96 is 100%, 144 is 150%).
#
#   scripts/windows-screenshot.sh [--editor] [--dpi N] [output.png]
#                                 (default: docs/window-windows.png)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
editor=0
dpi=96
while [ $# -gt 0 ]; do
  case "$1" in
    --editor) editor=1; shift ;;
    --dpi) dpi="$2"; shift 2 ;;
    *) break ;;
  esac
done
out="$(realpath -m "${1:-$top/docs/window-windows.png}")"

missing=0
for tool in Xvfb:xvfb xwd:x11-apps xwininfo:x11-utils xdotool:xdotool convert:imagemagick wine:wine; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "windows-screenshot: ${tool%%:*} is missing; install the Debian package ${tool#*:}" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1
[ -f "$top/build/windows/build.ninja" ] || {
  echo "windows-screenshot: build/windows is not configured; run scripts/windows.sh first" >&2
  exit 1
}
cmake --build "$top/build/windows" --target sobesednik_window_program >/dev/null
program="$top/build/windows/sobesednik-window.exe"

export WINEPREFIX="$top/build/windows/wine-screenshot" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
stop() {
  if [ -n "$1" ]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  stop "$program_pid"
  [ -z "$xvfb_pid" ] || wineserver -k 2>/dev/null || true
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# shellcheck source=scripts/virtual_display.sh
. "$top/scripts/virtual_display.sh"
start_virtual_display "$work"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait
fi
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver --wait

cp -R "$top/Base" "$work/Base"
(cd "$work" && exec wine "$program") >"$work/program.log" 2>&1 &
program_pid=$!

window=""
for _ in $(seq 300); do
  window="$(xwininfo -root -tree 2>/dev/null | awk '/Разработчик/ { print $1; exit }')"
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || { cat "$work/program.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "windows-screenshot: no window titled \"Разработчик...\" appeared" >&2; exit 1; }
sleep 3  # the start-up load and the first paints

# A click into the input field gives the window the keyboard.
xdotool mousemove --window "$window" 200 347 click 1
sleep 0.5
# The first key after the keyboard map changes can be lost: a letter typed
# and taken back readies it.
xdotool type --delay 300 "п"
xdotool key BackSpace
for phrase in "привет" "как дела?" "что делаешь"; do
  # Slowly: xdotool maps each Cyrillic letter onto a spare key code in turn,
  # and Wine reads the changed keyboard map before the key.
  xdotool type --delay 300 "$phrase"
  xdotool key Return
  sleep 1
done
xdotool mousemove 1000 700
sleep 1

if [ "$editor" -eq 1 ]; then
  # "Настройки" (the second title of the menu bar, at the window's scale),
  # and up from its top to its last item.
  xdotool mousemove --window "$window" $((90 * dpi / 96)) $((10 * dpi / 96)) click 1
  sleep 1
  xdotool key --delay 400 Up Return
  # The editor's window is there, hidden, from the start: the one shown.
  window=""
  for _ in $(seq 50); do
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Редактор"/ { print $1 }'); do
      if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        window="$id"
      fi
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "windows-screenshot: the editor did not open" >&2; exit 1; }
  sleep 1
fi

xwd -silent -id "$window" -out "$work/window.xwd"
mkdir -p "$(dirname "$out")"
convert "xwd:$work/window.xwd" "png:$out"
echo "$out"
