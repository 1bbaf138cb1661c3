#!/usr/bin/env bash
# The Windows installer under Wine: a silent install puts every staged file
# into Program Files\Sobesednik, a Start-menu shortcut "Собеседник" to the
# window program and the entry among the installed programs; the installed
# program finds its starter knowledge and fills the user's data folder
# %APPDATA%\Sobesednik from it; a second install over the first leaves the
# same; an install while the window program runs from the folder exits with
# 2 and leaves the installation whole; the silent uninstall, started as the
# entry says, removes the files, the shortcut and the entry, and leaves the
# user's data and a file that somebody else put into the installation
# folder. Then the same for the current user alone (/CurrentUser): into
# %LOCALAPPDATA%\Programs\Sobesednik, the shortcut in the user's Start
# menu, the entry under HKCU.
#
#   installer_test.sh INSTALLER STAGING    (Wine as set up by windows.sh)
#
# STAGING is the folder the installer was made from (cmake --install); the
# starter knowledge is checked against the checkout's Base. It installs into
# the Wine prefix's Program Files and removes an installation an earlier,
# interrupted run left there; a data folder the prefix already holds is put
# aside for the run and given back afterwards.
set -euo pipefail
installer="$(realpath "$1")"
staging="$(realpath "$2")"
starter="$(cd "$(dirname "$0")/../../Base" && pwd)"
version="$(basename "$installer" | sed -n 's/^sobesednik-\(.*\)-win64-setup\.exe$/\1/p')"
[ -n "$version" ] || {
  echo "installer_test: $installer is not named sobesednik-VERSION-win64-setup.exe" >&2
  exit 2
}
work="$(mktemp -d)"
# Wine keeps its own menu entries for Windows shortcuts out of this user's
# desktop: no menu builder, and its folders in the scratch space.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES,}winemenubuilder.exe=d"
export XDG_DATA_HOME="$work/xdg-data" XDG_CONFIG_HOME="$work/xdg-config"
failures=0

fail() {
  echo "installer_test: $*" >&2
  failures=$((failures + 1))
}

# A folder Windows names by an environment variable, and a Windows path as
# a path here.
windows_folder() {
  wine cmd /c "echo %$1%" | tr -d '\r\n'
}
here() {
  winepath -u "$1" | tr -d '\n'
}
app_data="$(here "$(windows_folder APPDATA)")/Sobesednik"
# Where an installation for all users (AllUsers) or for the current user
# (CurrentUser) goes: windows_install_dir, install_dir, shortcut, key.
use_mode() {
  mode="$1"
  if [ "$mode" = AllUsers ]; then
    windows_install_dir="$(windows_folder ProgramFiles)\Sobesednik"
    programs="$(here "$(windows_folder ProgramData)")/Microsoft/Windows/Start Menu/Programs"
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sobesednik'
  else
    windows_install_dir="$(windows_folder LOCALAPPDATA)\Programs\Sobesednik"
    programs="$(here "$(windows_folder APPDATA)")/Microsoft/Windows/Start Menu/Programs"
    key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sobesednik'
  fi
  install_dir="$(here "$windows_install_dir")"
  shortcut="$programs/Собеседник.lnk"
}
use_mode CurrentUser
user_install_dir="$install_dir" user_shortcut="$shortcut" user_key="$key"
use_mode AllUsers

# The user's own data folder in this prefix, if any, waits beside it; when
# it already waits there, the data folder is an interrupted run's.
aside="$app_data.before-installer-test"
if [ -e "$aside" ]; then
  rm -rf "$app_data"
elif [ -e "$app_data" ]; then
  mv "$app_data" "$aside"
fi
cleanup() {
  [ -n "${window_pid:-}" ] && kill "$window_pid" 2>/dev/null
  rm -rf "$app_data" "$install_dir" "$shortcut" "$user_install_dir" "$user_shortcut"
  wine reg delete "$key" /f >/dev/null 2>&1 || true
  wine reg delete "$user_key" /f >/dev/null 2>&1 || true
  rm -rf "$work"
  [ -e "$aside" ] && mv "$aside" "$app_data"
  return 0
}
trap cleanup EXIT

# The uninstall key's values as NAME=VALUE lines in UTF-8, strings unquoted
# and numbers in decimal (reg export writes UTF-16 whatever the locale);
# nothing when there is no key.
key_values() {
  local line name value
  rm -f "$work/key.reg"
  (cd "$work" && wine reg export "$key" key.reg /y) >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' | while IFS= read -r line; do
    case "$line" in
      '"'*'"="'*'"')
        value="${line#*\"=\"}"
        # Each escape, \\ or \", read left to right.
        # shellcheck disable=SC2001
        value="$(sed 's/\\\(.\)/\1/g' <<<"${value%\"}")"
        ;;
      '"'*'"=dword:'*) value="$((16#${line##*=dword:}))" ;;
      *) continue ;;
    esac
    name="${line%%\"=*}"
    printf '%s=%s\n' "${name#\"}" "$value"
  done
}
key_value() {
  grep "^$1=" "$work/key.values" | head -n 1 | cut -d= -f2-
}

# Every file the installation folder holds, relative to it, sorted.
installed_files() {
  (cd "$install_dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}

# --- a clean start: nothing left by an interrupted run ---
for each in CurrentUser AllUsers; do
  use_mode "$each"
  if [ -e "$install_dir" ] || [ -e "$shortcut" ] || [ -n "$(key_values)" ]; then
    echo "installer_test: removing an installation an earlier run left" >&2
    rm -rf "$install_dir" "$shortcut"
    wine reg delete "$key" /f >/dev/null 2>&1 || true
  fi
done

# --- the silent install ---
run_installer() {
  wine "$installer" /S "$@" || fail "the silent install $* exited with $?"
  wineserver --wait
}
# Whether the installation is whole: the staged files, byte for byte, and
# the uninstaller, and nothing else of ours; the shortcut; the entry.
check_installed() {
  local when="$1"
  (cd "$staging" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/staged"
  {
    cat "$work/staged"
    echo uninstall.exe
    if [ -n "${foreign:-}" ]; then echo "$foreign"; fi
  } | LC_ALL=C sort >"$work/expected"
  if [ -d "$install_dir" ]; then
    installed_files >"$work/installed"
    diff "$work/expected" "$work/installed" >"$work/diff" ||
      fail "$when: the installation folder differs from the staged files: $(cat "$work/diff")"
  else
    fail "$when: no $install_dir"
  fi
  while IFS= read -r file; do
    if [ -f "$install_dir/$file" ] && ! cmp -s "$staging/$file" "$install_dir/$file"; then
      fail "$when: $file differs from the staged one"
    fi
  done <"$work/staged"
  # What the installation is made of, whatever the staging held.
  for file in sobesednik.exe LICENSE.txt; do
    [ -f "$install_dir/$file" ] || fail "$when: no $file installed"
  done
  for file in "$starter"/*; do
    cmp -s "$file" "$install_dir/starter/$(basename "$file")" ||
      fail "$when: starter/$(basename "$file") is not the checkout's Base/$(basename "$file")"
  done
  # The window program is checked when the build installs it.
  if [ -f "$staging/sobesednik-window.exe" ] && [ ! -f "$install_dir/sobesednik-window.exe" ]; then
    fail "$when: no sobesednik-window.exe installed"
  fi

  # The shortcut names the window program as its target (the link's local
  # path, in ANSI) and the installation folder as its working folder (in
  # UTF-16).
  if [ -f "$shortcut" ]; then
    strings -n 3 "$shortcut" | tr -d '\r' >"$work/link.ansi"
    strings -n 3 -e l "$shortcut" | tr -d '\r' >"$work/link.utf16"
    grep -qxF "$windows_install_dir\\sobesednik-window.exe" "$work/link.ansi" ||
      fail "$when: the shortcut's target is not sobesednik-window.exe:" \
        "$(grep '^[A-Z]:' "$work/link.ansi" | tr '\n' ' ')"
    # A UTF-16 string is led by its length, which strings keeps when it is
    # a printable character.
    P="$windows_install_dir" awk 'BEGIN { p = ENVIRON["P"] } $0 == p || substr($0, 2) == p { found = 1 } END { exit !found }' \
      "$work/link.utf16" || fail "$when: the shortcut's working folder is not $windows_install_dir"
  else
    fail "$when: no Start-menu shortcut $shortcut"
  fi

  # The entry among the installed programs.
  key_values >"$work/key.values"
  if [ ! -s "$work/key.values" ]; then
    fail "$when: no uninstall key $key"
    return
  fi
  # The estimated size is the staged files' in KiB, rounded up.
  local file bytes=0
  while IFS= read -r file; do
    bytes=$((bytes + $(stat -c %s "$staging/$file")))
  done <"$work/staged"
  expect() {
    [ "$(key_value "$1")" = "$2" ] || fail "$when: $1 is '$(key_value "$1")', not '$2'"
  }
  expect DisplayName "Собеседник"
  expect DisplayVersion "$version"
  expect Publisher "The sobesednik authors"
  expect DisplayIcon "$windows_install_dir\\sobesednik-window.exe,0"
  expect InstallLocation "$windows_install_dir"
  expect UninstallString "\"$windows_install_dir\\uninstall.exe\" /$mode"
  expect QuietUninstallString "\"$windows_install_dir\\uninstall.exe\" /$mode /S"
  expect EstimatedSize "$(((bytes + 1023) / 1024))"
  # The uninstaller speaks the installer's language (Russian, 1049) unasked.
  expect InstallerLanguage 1049
  # No web address the project does not have.
  grep -q '^URLInfoAbout=' "$work/key.values" && fail "$when: the entry names a web address"
  return 0
}

# Runs the installed uninstaller silently as the entry says, and waits for
# the copy of itself that does the work.
run_uninstaller() {
  local quiet quiet_program
  key_values >"$work/key.values"
  quiet="$(key_value QuietUninstallString)"
  quiet_program="$(sed -n 's/^"\([^"]*\)" \/'"$mode"' \/S$/\1/p' <<<"$quiet")"
  if [ -z "$quiet_program" ]; then
    fail "QuietUninstallString $quiet names no program with /$mode /S"
    quiet_program="$windows_install_dir\\uninstall.exe"
  fi
  wine "$quiet_program" "/$mode" /S || fail "the silent uninstall exited with $?"
  wineserver --wait
}

run_installer
check_installed "after the install"

# --- the installed program fills the user's data folder from starter\ ---
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && wine "$windows_install_dir\\sobesednik.exe" stats) \
  >"$work/stats" 2>&1 || fail "the installed program failed: $(cat "$work/stats")"
grep -qF "(the user's data folder); the starter knowledge was copied into it" "$work/stats" ||
  fail "the installed program seeded no data folder: $(cat "$work/stats")"
for file in "$starter"/*; do
  cmp -s "$file" "$app_data/Base/$(basename "$file")" ||
    fail "%APPDATA%\\Sobesednik\\Base\\$(basename "$file") is not the starter knowledge"
done
# What the user has made there: the exchange file of a conversation.
printf 'Привет!\r\n' | iconv -f UTF-8 -t CP1251 >"$app_data/Txt.Dat"
cp -r "$app_data" "$work/data-before"

# --- a file of somebody else's in the folder; an install over the first ---
foreign="notes.txt"
echo "mine" >"$install_dir/$foreign"
run_installer
check_installed "after a second install"

# --- an install while the window program runs from the folder ---
# The running program's file cannot be replaced: the installer must stop
# before it touches anything, with 2, and leave the installation whole.
mkdir -p "$work/window-data"
(cd "$work/elsewhere" && exec wine "$windows_install_dir\\sobesednik-window.exe" \
  --data "$(winepath -w "$work/window-data")") >/dev/null 2>&1 &
window_pid=$!
for _ in $(seq 100); do
  [ -f "$work/window-data/Base/Words.Dat" ] && break
  sleep 0.2
done
[ -f "$work/window-data/Base/Words.Dat" ] || fail "the window program did not start"
status=0
wine "$installer" /S || status=$?
[ "$status" -eq 2 ] || fail "an install with the window running exited with $status, not 2"
check_installed "after an install with the window running"
kill "$window_pid" 2>/dev/null
wait "$window_pid" 2>/dev/null || true
window_pid=""
wineserver --wait

# --- the silent uninstall as the entry says ---
run_uninstaller

installed_files >"$work/left" 2>/dev/null || true
[ "$(cat "$work/left")" = "$foreign" ] ||
  fail "after the uninstall the installation folder holds $(tr '\n' ' ' <"$work/left"), not only $foreign"
[ ! -e "$install_dir/starter" ] || fail "the uninstall left the folder starter"
[ ! -e "$shortcut" ] || fail "the uninstall left the shortcut"
[ -z "$(key_values)" ] || fail "the uninstall left the key $key"
diff -r "$work/data-before" "$app_data" >"$work/diff" 2>&1 ||
  fail "the uninstall changed the user's data folder: $(cat "$work/diff")"
rm -f "$install_dir/$foreign"
rmdir "$install_dir" 2>/dev/null || true

# --- for the current user alone ---
use_mode CurrentUser
foreign=""
run_installer /CurrentUser
check_installed "after the install for the current user"
[ ! -e "$(here "$(windows_folder ProgramFiles)\\Sobesednik")" ] ||
  fail "the install for the current user wrote into Program Files"
run_uninstaller
[ ! -e "$install_dir" ] || fail "the uninstall for the current user left $install_dir"
[ ! -e "$shortcut" ] || fail "the uninstall for the current user left the shortcut"
[ -z "$(key_values)" ] || fail "the uninstall for the current user left the key $key"
diff -r "$work/data-before" "$app_data" >"$work/diff" 2>&1 ||
  fail "the uninstall for the current user changed the user's data folder: $(cat "$work/diff")"

if [ "$failures" -gt 0 ]; then
  echo "installer_test: $failures failure(s)" >&2
  exit 1
fi
echo "installer_test: all checks passed" >&2
