#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows with MinGW-w64 into
# build/windows/, runs the whole GoogleTest suite under Wine through CTest,
# then checks the program under Wine against the Linux one
# (tests/windows/both_sides.sh), makes the installer with NSIS and installs
# and uninstalls it under Wine (tests/windows/installer_test.sh). Leaves
# build/windows/sobesednik.exe and the window program sobesednik-window.exe
# beside it, with the starter knowledge in build/windows/starter, and the
# installer build/windows/sobesednik-VERSION-win64-setup.exe.
#
# Wine runs in a prefix of its own inside build/windows, made on the first
# run, with its null display driver: the windows' tests create and drive
# real windows that nothing shows. The Linux program for the comparison is
# $SOBESEDNIK_LINUX_PROGRAM, or a console-only one built here.
#
#   scripts/windows.sh
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

scripts/install-deps.sh --windows

build=build/windows
mkdir -p "$build"
export WINEPREFIX="$top/$build/wine" WINEDEBUG=-all
# No prompts to install Wine's .NET or HTML engines: nothing here needs them.
# No menu entries on this desktop for the shortcuts the installer makes.
# No debugger for a program that crashes: it ends at once and its test fails,
# where Wine's debugger would wait for somebody to attach, and the run with it.
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d,winedbg.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== a Wine prefix for the tests" >&2
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait
fi
if ! grep -q '^"Graphics"="null"' "$WINEPREFIX/user.reg"; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wineserver --wait
fi

echo "== cross build for Windows (MinGW-w64)" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOBESEDNIK_WERROR=ON -DSOBESEDNIK_BENCH=OFF >/dev/null
cmake --build "$build"

echo "== the tests under Wine" >&2
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

echo "== the Windows program beside the Linux one" >&2
linux="${SOBESEDNIK_LINUX_PROGRAM:-}"
if [ -z "$linux" ]; then
  cmake -S . -B "$build/linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOBESEDNIK_WINDOW=OFF \
    -DSOBESEDNIK_TESTS=OFF -DSOBESEDNIK_BENCH=OFF >/dev/null
  cmake --build "$build/linux" --target sobesednik
  linux="$build/linux/app/sobesednik"
fi
tests/windows/both_sides.sh "$build/sobesednik.exe" "$linux"

echo "== the installer (NSIS), installed and uninstalled under Wine" >&2
cmake --build "$build" --target sobesednik_installer
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
installer="$build/sobesednik-$version-win64-setup.exe"
tests/windows/installer_test.sh "$installer" "$build/packaging/windows/staging"
echo "== built: $build/sobesednik.exe, $build/sobesednik-window.exe, $installer" >&2
