#!/usr/bin/env bash
# Builds the program and starts it in the user's data folder, which holds the
# knowledge folder "Base". The first run copies the starter knowledge there;
# later runs never overwrite it, so what the program learns survives updates
# of the checkout. Arguments are passed to the program (try --help).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DSOBESEDNIK_TESTS=OFF -DSOBESEDNIK_BENCH=OFF >/dev/null
cmake --build "$top/build/release" --target sobesednik >/dev/null

data="${XDG_DATA_HOME:-$HOME/.local/share}/sobesednik"
if [ ! -e "$data/Base" ]; then
  mkdir -p "$data"
  cp -R "$top/Base" "$data/Base"
  echo "Starter knowledge copied to $data/Base" >&2
fi
cd "$data"
exec "$top/build/release/app/sobesednik" "$@"
