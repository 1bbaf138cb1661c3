#!/usr/bin/env bash
# Builds the program and starts it in the user's data folder
# ($XDG_DATA_HOME/sobesednik, normally ~/.local/share/sobesednik), as the
# installed program chooses it when started elsewhere: the first start copies
# the starter knowledge there (from the build tree), later ones never
# overwrite it, so what the program learns survives updates of the checkout.
# The checkout's own Base stays the starter knowledge. Arguments are passed to
# the program (try --help); relative paths among them start from the data
# folder.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DSOBESEDNIK_TESTS=OFF -DSOBESEDNIK_BENCH=OFF >/dev/null
cmake --build "$top/build/release" --target sobesednik >/dev/null

data="${XDG_DATA_HOME:-$HOME/.local/share}/sobesednik"
mkdir -p "$data"
cd "$data"
exec "$top/build/release/app/sobesednik" "$@"
