#!/usr/bin/env bash
# Checks that the folders keep their layers: each folder includes only its own
# headers and those of the folders below it, and nothing outside window/qt/
# includes a Qt header. Prints every offending line and fails if there is one.
#
#   platform <- text <- knowledge <- exchange <- engine
#     engine <- {console, learning <- commands, window} <- app
#     window <- {window/qt, window/win32} <- app
#
# platform/ is the operating system, text/ the codecs (its block loops in
# text/simd/, part of the same layer), knowledge/ the knowledge folder.
# window/ holds the windows' rules and builds without a toolkit; window/qt/
# is their Qt view, the one folder that includes Qt, and window/win32/ their
# native Windows view; neither view includes the other.
set -euo pipefail
cd "$(dirname "$0")/.."

base="platform text knowledge"
declare -A allowed=(
  [platform]="platform"
  [text]="platform text text/simd"
  [text/simd]="platform text text/simd"
  [knowledge]="$base"
  [exchange]="$base exchange"
  [engine]="$base exchange engine"
  [console]="$base exchange engine console"
  [learning]="$base exchange engine learning"
  [commands]="$base exchange engine learning commands"
  [window]="$base exchange engine window"
  [window/qt]="$base exchange engine window window/qt"
  [window/win32]="$base exchange engine window window/win32"
)
qt_free="platform text text/simd knowledge exchange engine console learning commands window window/win32"

status=0
for folder in "${!allowed[@]}"; do
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    rest="${hit#*:}"; rest="${rest#*:}"
    # The folder of the included header: "window/qt" for "window/qt/main_window.h".
    target="$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z0-9_/]*\)\/[^/"]*".*/\1/p' <<<"$rest")"
    ok=0
    for a in ${allowed[$folder]}; do [ "$target" = "$a" ] && ok=1; done
    if [ "$ok" -eq 0 ]; then
      echo "layer check: $hit: $folder/ may include only ${allowed[$folder]}" >&2
      status=1
    fi
  done < <(grep -nH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$folder"/*.cc "$folder"/*.h 2>/dev/null || true)
done
for folder in $qt_free; do
  if grep -nH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$folder"/*.cc "$folder"/*.h 2>/dev/null; then
    echo "layer check: $folder/ must build without Qt" >&2
    status=1
  fi
done
exit "$status"
