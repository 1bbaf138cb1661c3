#!/usr/bin/env bash
# Takes a picture of the main window, for the documentation: just after
# start-up, or, when xdotool is installed, after a few phrases of dialogue. The Release program runs on a virtual X display of its own
# (Xvfb, no window manager, so the picture has no frame) over a fresh copy of
# the starter knowledge; the window is found by its title, captured with xwd
# and converted to PNG. Everything it started is stopped and its temporary
# folder removed, however it ends.
#
#   scripts/screenshot.sh [output.png]        (default: docs/window.png)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$top/docs/window.png}")"

missing=0
for tool in Xvfb:xvfb xwd:x11-apps xwininfo:x11-utils convert:imagemagick; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "screenshot: ${tool%%:*} is missing; install the Debian package ${tool#*:}" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1

# The same build as scripts/run.sh; it does nothing when the program is up
# to date, and keeps an older build from being pictured.
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DSOBESEDNIK_TESTS=OFF -DSOBESEDNIK_BENCH=OFF >/dev/null
cmake --build "$top/build/release" --target sobesednik >/dev/null
program="$top/build/release/app/sobesednik"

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
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# shellcheck source=scripts/virtual_display.sh
. "$top/scripts/virtual_display.sh"
start_virtual_display "$work"
if ! xwininfo -root >/dev/null 2>&1; then
  echo "screenshot: Xvfb did not start on $DISPLAY" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

cp -R "$top/Base" "$work/Base"
(cd "$work" && exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!

window=""
for _ in $(seq 100); do
  window="$(xwininfo -root -tree 2>/dev/null | awk '/Разработчик/ { print $1; exit }')"
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || { cat "$work/program.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshot: no window titled \"Разработчик...\" appeared" >&2; exit 1; }
sleep 2  # the start-up load and the first paints

if command -v xdotool >/dev/null; then
  for phrase in "привет" "как дела?" "что делаешь"; do
    # Slowly: xdotool maps each Cyrillic letter onto a spare key code in turn.
    xdotool type --delay 80 "$phrase"
    xdotool key Return
    sleep 0.5
  done
fi

xwd -silent -id "$window" -out "$work/window.xwd"
mkdir -p "$(dirname "$out")"
convert "xwd:$work/window.xwd" "png:$out"
echo "$out"
