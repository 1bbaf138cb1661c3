#!/usr/bin/env bash
# Checks every C++ source file of the project against .clang-format and
# prints the files that differ; `scripts/check-format.sh --fix` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find app bench commands console engine exchange knowledge learning tests window \
                          -name '*.cc' -o -name '*.h' | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
clang-format --dry-run -Werror "${files[@]}"
