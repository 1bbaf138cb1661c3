#!/usr/bin/env bash
# Installs the built program into a temporary prefix and starts the installed
# copy as a user would: with a fresh home, no XDG_DATA_HOME and no "Base" in
# its working folder. Checks the first start's data folder, that what it
# learns stays, that --data and a working folder with "Base" each win, that a
# moved install tree still finds its starter knowledge, and that a relative
# --exchange starts from the folder the program was started in. With the
# window built, checks that the program on the PATH loads no Qt library, that
# with a display it replaces itself with the window program, untouched
# command line and all, and that without a window program it says so and
# talks in the console. Checks that the documentation a user reads is installed.
#
#   install_test.sh BUILD_DIR window|no-window
set -euo pipefail
build="$1"
window="${2:-window}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
unset XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() { echo "FAIL: $*" >&2; exit 1; }
# expect_in TEXT NEEDLE WHAT
expect_in() { grep -qF -- "$2" <<<"$1" || fail "$3: no \"$2\" in: $1"; }
expect_not_in() { ! grep -qF -- "$2" <<<"$1" || fail "$3: \"$2\" in: $1"; }
sum() { md5sum "$1" | cut -d' ' -f1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in bin/sobesednik share/sobesednik/Base/Words.Dat share/man/man1/sobesednik.1.gz \
         share/icons/hicolor/scalable/apps/sobesednik.svg \
         share/icons/hicolor/48x48/apps/sobesednik.png share/doc/sobesednik/copyright \
         share/doc/sobesednik/changelog.gz; do
  [ -f "$tmp/prefix/$f" ] || fail "not installed: $f"
done
# The user's documentation, compressed as Debian wants it, as it stands in the source tree.
source_tree="$(cd "$(dirname "$0")/../.." && pwd)"
for doc in README.md docs/MANUAL.md; do
  installed="$tmp/prefix/share/doc/sobesednik/$(basename "$doc").gz"
  [ -f "$installed" ] || fail "not installed: $doc as $installed"
  gzip -dc "$installed" | cmp -s - "$source_tree/$doc" || fail "installed $doc differs from the source"
done
ls "$tmp/prefix"/share/applications/*.desktop "$tmp/prefix"/share/metainfo/*.metainfo.xml \
  >/dev/null || fail "no desktop entry or metainfo installed"
window_program="$tmp/prefix/libexec/sobesednik/sobesednik-window"
if [ "$window" = window ]; then
  [ -x "$window_program" ] || fail "not installed: libexec/sobesednik/sobesednik-window"
  libraries="$(ldd "$tmp/prefix/bin/sobesednik")"
  expect_not_in "$libraries" "libQt" "the program on the PATH"
  expect_in "$(ldd "$window_program")" "libQt6Widgets" "the window program"
else
  [ ! -e "$window_program" ] || fail "a window program installed without the window"
fi

# run FOLDER HOME PROGRAM ARGS... < input: runs the program, leaving its
# standard output in $out, standard error in $err and its exit code in $code.
run() {
  local folder="$1" home="$2" program="$3"
  shift 3
  code=0
  (cd "$folder" && HOME="$home" "$program" "$@" >"$tmp/out" 2>"$tmp/err") || code=$?
  out="$(cat "$tmp/out")"
  err="$(cat "$tmp/err")"
}
figure() { sed -n 's/^Загружено фраз выученных программой: //p' <<<"$err"; }

program="$tmp/prefix/bin/sobesednik"
mkdir -p "$tmp/home" "$tmp/work"
data="$tmp/home/.local/share/sobesednik"

echo "== first start: the user's data folder is made and given the starter knowledge"
run "$tmp/work" "$tmp/home" "$program" --console <<<"привет
фраза проверки установки номер один"
[ "$code" -eq 0 ] || fail "first start exited $code: $err"
[ -n "$out" ] || fail "first start gave no reply: $err"
expect_in "$err" "data folder $data (the user's data folder); the starter knowledge was copied" \
  "first start"
cmp -s "$data/Base/X.Dat" "$tmp/prefix/share/sobesednik/Base/X.Dat" || fail "X.Dat not copied"
[ -z "$(ls -A "$tmp/work")" ] || fail "the working folder was written to: $(ls -A "$tmp/work")"
first_figure="$(figure)"

echo "== second start: what the first learned is still there"
log_before="$(sum "$data/Base/Log.Dornel")"
run "$tmp/work" "$tmp/home" "$program" --console <<<"привет"
[ "$code" -eq 0 ] || fail "second start exited $code: $err"
expect_in "$err" "data folder $data (the user's data folder)" "second start"
expect_not_in "$err" "copied" "second start"
# The phrase the first start learned counts in the learned-phrase figure.
[ "$(figure)" -eq "$((first_figure + 1))" ] || fail "figure $(figure) after $first_figure"
[ "$(sum "$data/Base/Log.Dornel")" != "$log_before" ] || fail "second start logged nothing"

echo "== --data wins, relative to the working folder"
mkdir "$tmp/other"
home_log="$(sum "$data/Base/Log.Dornel")"
run "$tmp/work" "$tmp/home" "$program" --data ../other --console <<<"привет"
[ "$code" -eq 0 ] || fail "--data exited $code: $err"
expect_in "$err" "data folder $tmp/other (given with --data); the starter knowledge was copied" \
  "--data"
[ -s "$tmp/other/Base/Log.Dornel" ] || fail "no log in the --data folder"
[ "$(sum "$data/Base/Log.Dornel")" = "$home_log" ] || fail "--data wrote to the user's folder"

echo "== a working folder with Base wins over the user's data folder"
mkdir "$tmp/together"
cp -R "$tmp/prefix/share/sobesednik/Base" "$tmp/together/Base"
together_log="$(sum "$tmp/together/Base/Log.Dornel")"
run "$tmp/together" "$tmp/home" "$program" --console <<<"привет"
[ "$code" -eq 0 ] || fail "working folder exited $code: $err"
expect_in "$err" "data folder $tmp/together (the working folder holds Base)" "working folder"
[ "$(sum "$tmp/together/Base/Log.Dornel")" != "$together_log" ] || fail "nothing logged in Base"
[ "$(sum "$data/Base/Log.Dornel")" = "$home_log" ] || fail "wrote to the user's folder"

echo "== a relative --exchange starts from the working folder, not the data folder"
printf 'Привет, как дела?\r\n' | iconv -t cp1251 >"$tmp/work/x.dat"
before="$(sum "$tmp/work/x.dat")"
run "$tmp/work" "$tmp/home" "$program" --cpu-cpu --exchange x.dat --interval 200 < <(sleep 6)
[ "$code" -eq 0 ] || fail "--cpu-cpu exited $code: $err"
[ -n "$out" ] || fail "--cpu-cpu wrote no reply: $err"
[ "$(sum "$tmp/work/x.dat")" != "$before" ] || fail "the exchange file was not answered: $err"
[ ! -e "$data/x.dat" ] || fail "the exchange file went to the data folder"

# window_start PROGRAM WINDOW_PROGRAM: starts PROGRAM with a display in a
# folder of its own with a relative --data and a fresh home, and checks that
# the process becomes WINDOW_PROGRAM with the command line as given, enters the
# --data folder as the program would and gives it the starter knowledge; then
# ends it (the window has no way to close itself).
window_start() {
  local program="$1" window_program="$2" start="$tmp/window-start"
  rm -rf "$start"
  mkdir -p "$start/work" "$start/data" "$start/home"
  (cd "$start/work" && HOME="$start/home" QT_QPA_PLATFORM=offscreen \
     exec "$program" --data ../data >"$start/out" 2>"$start/err") &
  local pid=$! cwd=""
  # The window program enters the data folder once it has given it "Base".
  for _ in $(seq 600); do
    cwd="$(readlink "/proc/$pid/cwd" 2>/dev/null)" || break
    [ "$cwd" = "$start/data" ] && break
    sleep 0.1
  done
  local exe cmdline
  exe="$(readlink "/proc/$pid/exe" 2>/dev/null)" || true
  cmdline="$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ "$cwd" = "$start/data" ] || fail "the window never entered the --data folder: $(cat "$start/err")"
  [ "$exe" = "$(readlink -f "$window_program")" ] || fail "running $exe, not the window program"
  [ "$cmdline" = "$program --data ../data " ] || fail "the window program got: $cmdline"
  [ -f "$start/data/Base/Words.Dat" ] || fail "the window program found no starter knowledge"
  [ ! -e "$start/home/.local" ] || fail "the window wrote to the home folder"
  expect_not_in "$(cat "$start/err")" "cannot start the window" "window start"
}

if [ "$window" = window ]; then
  echo "== with a display the program becomes the window program, in the tree and in the build"
  window_start "$program" "$window_program"
  window_start "$build/app/sobesednik" "$build/libexec/sobesednik/sobesednik-window"

  echo "== without a window program that runs, the program says so once and talks in the console"
  cp -R "$tmp/prefix" "$tmp/lacking"
  for lack in "No such file or directory:rm" "Permission denied:chmod -x"; do
    reason="${lack%%:*}"
    lacking_program="$tmp/lacking/libexec/sobesednik/sobesednik-window"
    cp "$window_program" "$lacking_program"
    ${lack#*:} "$lacking_program"
    QT_QPA_PLATFORM=offscreen run "$tmp/work" "$tmp/home" "$tmp/lacking/bin/sobesednik" <<<"привет"
    [ "$code" -eq 0 ] || fail "console fallback ($reason) exited $code: $err"
    [ -n "$out" ] || fail "console fallback ($reason) gave no reply: $err"
    message="sobesednik: cannot start the window: $lacking_program: $reason; going on in the console"
    [ "$(grep -cxF -- "$message" <<<"$err")" -eq 1 ] || fail "not once \"$message\" in: $err"
  done

  echo "== with a display, --console, a command, --help and --version never look for the window"
  for args in "--console" "stats" "learn --help" "--help" "--version"; do
    # shellcheck disable=SC2086
    QT_QPA_PLATFORM=offscreen run "$tmp/work" "$tmp/home" "$tmp/lacking/bin/sobesednik" $args \
      <<<"привет"
    [ "$code" -eq 0 ] || fail "$args with a display exited $code: $err"
    [ -n "$out" ] || fail "$args with a display printed nothing: $err"
    expect_not_in "$err" "cannot start the window" "$args with a display"
  done
fi

echo "== a moved install tree still finds its starter knowledge"
mv "$tmp/prefix" "$tmp/moved"
mkdir "$tmp/home2"
run "$tmp/work" "$tmp/home2" "$tmp/moved/bin/sobesednik" --console <<<"привет"
[ "$code" -eq 0 ] || fail "moved tree exited $code: $err"
[ -n "$out" ] || fail "moved tree gave no reply: $err"
expect_in "$err" "the starter knowledge was copied" "moved tree"
[ -f "$tmp/home2/.local/share/sobesednik/Base/Words.Dat" ] || fail "moved tree: no Base"

echo "== without starter knowledge the program says where it looked and fails"
rm -rf "$tmp/moved/share/sobesednik"
mkdir "$tmp/home3"
run "$tmp/work" "$tmp/home3" "$tmp/moved/bin/sobesednik" --console <<<"привет"
[ "$code" -eq 1 ] || fail "no starter knowledge exited $code"
expect_in "$err" "no starter knowledge at $tmp/moved/share/sobesednik/Base" "no starter"
[ ! -e "$tmp/home3/.local/share/sobesednik/Base" ] || fail "a Base was made of nothing"
echo "all passed"
