#!/usr/bin/env bash
# The Windows program under Wine beside the Linux program: a Base folder
# moves between them and keeps working, and what they print is the same.
#
# - The same dialogue text learned on each side makes the same files, byte
#   for byte (CP1251 RTF, CR LF).
# - Each side shows and counts the other's files as its own.
# - Redirected, the Windows console prints UTF-8 with LF line ends, as Linux
#   does, and its dialogue log reads on Linux.
# - Two Windows copies learning in one folder at once lose nothing.
# - A Windows copy and a Linux copy converse through one exchange file.
# - The same options give the same words and exit codes, but that the
#   Windows program names its own data folder and writes paths with "\".
#
#   both_sides.sh WINDOWS_EXE LINUX_PROGRAM     (Wine as set up by windows.sh)
set -euo pipefail
exe="$(realpath "$1")"
linux="$(realpath "$2")"
starter="$(cd "$(dirname "$0")/../../Base" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "both_sides: $*" >&2
  failures=$((failures + 1))
}

# Runs the Windows program in folder $1 with the rest as its arguments.
windows() {
  local folder="$1"
  shift
  (cd "$folder" && wine "$exe" "$@")
}
on_linux() {
  local folder="$1"
  shift
  (cd "$folder" && "$linux" "$@")
}

mkdir -p "$work/linux" "$work/windows"
cp -r "$starter" "$work/linux/Base"
cp -r "$starter" "$work/windows/Base"
cat >"$work/dialogue.txt" <<'TEXT'
Привет, как тебя зовут?
Меня зовут Собеседник.
А что ты умеешь?
Разговаривать и учиться.
Научи меня чему-нибудь!
Слушай внимательно и запоминай.
TEXT

# Whether two outputs say the same, but for the line that names the data
# folder, which each system writes in its own form.
# The user's own data folder as each side's help names it.
linux_user_folder='$XDG_DATA_HOME/sobesednik (~/.local/share/sobesednik)'
windows_user_folder='%APPDATA%\Sobesednik'
same_output() {
  cmp -s <(grep -v '^sobesednik: data folder ' "$1" | sed "s|$linux_user_folder|${windows_user_folder//\\/\\\\}|") \
    <(grep -v '^sobesednik: data folder ' "$2")
}

# --- the same text learned on each side gives the same files ---
on_linux "$work/linux" learn --data . ../dialogue.txt >"$work/learn.linux" 2>&1 ||
  fail "learn on Linux failed: $(cat "$work/learn.linux")"
windows "$work/windows" learn --data . ../dialogue.txt >"$work/learn.windows" 2>&1 ||
  fail "learn on Windows failed: $(cat "$work/learn.windows")"
same_output "$work/learn.linux" "$work/learn.windows" ||
  fail "learn's summaries differ: $(cat "$work/learn.linux") / $(cat "$work/learn.windows")"
for file in "$work"/linux/Base/*; do
  name="$(basename "$file")"
  cmp -s "$file" "$work/windows/Base/$name" || fail "Base/$name differs after learning"
done
if [ "$(ls -A "$work/linux/Base" | sort)" != "$(ls -A "$work/windows/Base" | grep -v '^\.sobesednik-lock$' | sort)" ]; then
  fail "the Base folders hold different names"
fi
grep -q $'\r$' "$work/windows/Base/W2.Dat" || fail "W2.Dat written on Windows has no CR LF"
grep -q '^sobesednik: data folder .*windows (given with --data)$' "$work/learn.windows" ||
  fail "learn on Windows names no data folder"
grep '^sobesednik: data folder ' "$work/learn.windows" | grep -q '/' &&
  fail "the data folder is not written as Windows writes paths: $(cat "$work/learn.windows")"

# --- each side reads the other's files ---
for what in "show W2" "show X --grep СОБЕСЕДНИК" "stats"; do
  # shellcheck disable=SC2086
  on_linux "$work/windows" $what --data . >"$work/out.linux" 2>&1 || fail "Linux: $what failed"
  # shellcheck disable=SC2086
  windows "$work/linux" $what --data . >"$work/out.windows" 2>&1 || fail "Windows: $what failed"
  same_output "$work/out.linux" "$work/out.windows" || {
    fail "$what differs between the sides:"
    diff "$work/out.linux" "$work/out.windows" | head -20 >&2 || true
  }
done

# --- the console, redirected, as the Linux program's ---
printf 'Привет\nКак дела?\nпока\n' | windows "$work/windows" --console --data . \
  >"$work/console.out" 2>"$work/console.err" || fail "the Windows console failed"
grep -q $'\r' "$work/console.out" && fail "the Windows console printed CR"
[ "$(wc -l <"$work/console.out")" -ge 3 ] || fail "the Windows console answered $(wc -l <"$work/console.out") lines of 3"
grep -q "^sobesednik: data folder" "$work/console.err" || fail "no data folder line: $(cat "$work/console.err")"
on_linux "$work/windows" show Log --grep "Как дела" --data . >"$work/log.out" 2>&1 ||
  fail "Linux cannot show the log Windows wrote"
grep -q "Как дела?" "$work/log.out" || fail "the log Windows wrote lacks the phrase: $(cat "$work/log.out")"

# --- two Windows copies learning in one folder at once lose nothing ---
printf 'Первая копия учит эту строку.\nИ ответ первой копии.\n' >"$work/first.txt"
printf 'Вторая копия учит другую строку.\nИ ответ второй копии.\n' >"$work/second.txt"
windows "$work/windows" learn --data . ../first.txt >/dev/null 2>&1 &
first=$!
windows "$work/windows" learn --data . ../second.txt >/dev/null 2>&1 || fail "the second copy's learn failed"
wait "$first" || fail "the first copy's learn failed"
for phrase in "И ответ первой копии." "И ответ второй копии."; do
  on_linux "$work/windows" show W2 --grep "$phrase" --data . | grep -qF "$phrase" ||
    fail "lost when two copies learned at once: $phrase"
done

# --- a Windows copy and a Linux copy converse through one exchange file ---
mkdir -p "$work/talk/linux" "$work/talk/windows"
cp -r "$starter" "$work/talk/linux/Base"
cp -r "$starter" "$work/talk/windows/Base"
printf 'Привет, как дела?\r\n' | iconv -t cp1251 >"$work/talk/Txt.Dat"
(sleep 9 | on_linux "$work/talk/linux" --cpu-cpu --exchange ../Txt.Dat --interval 700 --data . \
  >"$work/talk.linux" 2>/dev/null) &
talker=$!
sleep 9 | windows "$work/talk/windows" --cpu-cpu --exchange ../Txt.Dat --interval 900 --data . \
  >"$work/talk.windows" 2>/dev/null || true
wait "$talker" || true
[ -s "$work/talk.linux" ] || fail "the Linux copy said nothing through the exchange file"
[ -s "$work/talk.windows" ] || fail "the Windows copy said nothing through the exchange file"

# --- the command line: the same words, the same exit codes ---
windows "$work/linux" --help >"$work/help.windows" 2>&1 || fail "--help failed on Windows"
grep -qF "$windows_user_folder" "$work/help.windows" || fail "the Windows help names no %APPDATA%"
! grep -q 'XDG_DATA_HOME\|\.local/share' "$work/help.windows" ||
  fail "the Windows help speaks of Linux: $(cat "$work/help.windows")"
for args in "--version" "--help" "--interval 0 --cpu-cpu --no-such-option" "show" "show Nothing"; do
  # shellcheck disable=SC2086
  on_linux "$work/linux" $args --data . >"$work/args.linux" 2>&1 && linux_code=0 || linux_code=$?
  # shellcheck disable=SC2086
  windows "$work/linux" $args --data . >"$work/args.windows" 2>&1 && windows_code=0 || windows_code=$?
  [ "$linux_code" = "$windows_code" ] || fail "$args: exit $linux_code on Linux, $windows_code on Windows"
  same_output "$work/args.linux" "$work/args.windows" || {
    fail "$args prints otherwise on Windows:"
    diff "$work/args.linux" "$work/args.windows" | head -10 >&2 || true
  }
done

if [ "$failures" -gt 0 ]; then
  echo "both_sides: $failures failures" >&2
  exit 1
fi
echo "both_sides: the Windows program matches the Linux one" >&2
