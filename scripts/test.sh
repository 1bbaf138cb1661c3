#!/usr/bin/env bash
# Runs every test: a build with warnings as errors, then a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer that runs the tests again
# and gives the fuzz targets a short run, then the Windows cross build with
# its tests under Wine, then the Debian package, built and checked with
# lintian. CI runs all of it. With --quick, for daily work: the build with
# warnings as errors and its tests alone.
#
#   scripts/test.sh [--quick]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

quick=false
if [ "${1:-}" = "--quick" ]; then
  quick=true
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--quick]" >&2
  exit 2
fi

scripts/install-deps.sh --test

echo "== build with warnings as errors" >&2
cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOBESEDNIK_WERROR=ON >/dev/null
cmake --build build/check
ctest --test-dir build/check --output-on-failure -j "$(nproc)"
if [ "$quick" = true ]; then
  exit 0
fi

echo "== sanitizers (ASan + UBSan) and fuzzing" >&2
CC=clang CXX=clang++ cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DSOBESEDNIK_WERROR=ON -DSOBESEDNIK_SANITIZE=ON -DSOBESEDNIK_FUZZ=ON -DSOBESEDNIK_BENCH=OFF >/dev/null
cmake --build build/sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$(nproc)"

echo "== Windows: the cross build, its tests under Wine" >&2
SOBESEDNIK_LINUX_PROGRAM="$top/build/check/app/sobesednik" scripts/windows.sh

echo "== the Debian package, checked by lintian" >&2
scripts/package.sh
