#!/usr/bin/env bash
# Installs, from the distribution's packages, whatever building and running
# the program need and this machine lacks; with --test, the test tools too;
# with --windows, what the Windows cross build and its tests under Wine need.
# Safe to run again: it installs nothing that is already there.
#
#   install-deps.sh [--test | --windows]
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev            # the window: Qt 6 Widgets and Qt Test
  qt6-translations-l10n   # Qt's own texts (box buttons, context menus) in Russian
  fonts-liberation2       # the window's sans-serif font
  libedit-dev             # the console's line editing on a terminal (its readline interface)
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    libgtest-dev libgmock-dev
    clang libclang-rt-dev   # the sanitizer and fuzzing build
    clang-format            # the house style, checked by the tests
    desktop-file-utils      # desktop-file-validate, for the desktop entry
    appstream               # appstreamcli, for the metainfo
    man-db                  # man, which renders the manual page
    dpkg-dev fakeroot       # the Debian package: dpkg-shlibdeps, dpkg-buildflags, cpack as root
    lintian                 # the Debian package's checker
    locales                 # localedef, for the tests' Russian locale
  )
elif [ "${1:-}" = "--windows" ]; then
  packages=(
    cmake ninja-build g++       # g++: the Linux program the Windows one is checked against
    g++-mingw-w64-x86-64-posix  # the cross compiler, with std::thread
    googletest                  # GoogleTest's sources, built with the cross compiler
    wine wine64                 # runs the tests and the program
    nsis                        # makensis, which makes the installer
    librsvg2-bin icoutils       # rsvg-convert and icotool: the .exe's icon from the drawing
  )
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--test | --windows]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
