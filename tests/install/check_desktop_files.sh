#!/usr/bin/env bash
# Checks what desktops, software centres and man read with the distribution's
# own validators: the desktop entry, the AppStream metainfo and the manual
# page (which must render without a warning).
#
#   check_desktop_files.sh DESKTOP_FILE METAINFO_FILE MAN_PAGE
set -euo pipefail
desktop-file-validate "$1"
appstreamcli validate --no-net --pedantic "$2"
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$3" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi
