#!/usr/bin/env bash
# Makes the starter knowledge in Base/ from its readable sources in
# packaging/starter/: one UTF-8 text per knowledge file, where a line that
# starts with "#" and an empty line are the source's own notes and spacing.
# Every other line becomes one entry of the file, in CP1251 with CR LF line
# ends: the plain-text form the program reads and ships.
#
#   scripts/make-starter.sh          writes Base/*.Dat from the sources
#   scripts/make-starter.sh --check  writes nothing; fails when a file of
#                                    Base/ differs from what its source makes
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# The entries of source $1 as the file's bytes on standard output; fails on a
# character CP1251 does not hold.
entries() {
  grep -v -e '^#' -e '^$' "$1" | iconv -f UTF-8 -t CP1251 | sed 's/$/\r/'
}

status=0
for source in packaging/starter/*.txt; do
  name="$(basename "$source" .txt).Dat"
  made="$(mktemp)"
  if ! entries "$source" >"$made"; then
    echo "$source: a character CP1251 does not hold" >&2
    rm -f "$made"
    exit 1
  fi
  if ((check)); then
    if ! cmp -s "$made" "Base/$name"; then
      echo "Base/$name differs from $source: run scripts/make-starter.sh" >&2
      status=1
    fi
    rm -f "$made"
  else
    mv "$made" "Base/$name"
    chmod 644 "Base/$name"
  fi
done
exit "$status"
