#!/usr/bin/env bash
# Installs what it needs, builds the Debian package with CPack in
# build/package and checks it with lintian: an error fails the script, and so
# does any warning not kept, with its reason, in the list below.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
scripts/install-deps.sh --test

# The warnings kept, each with its reason; any other one is a fault.
kept_warnings=(
)

# The distribution's hardening flags, all of them, as a Debian build would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
      -DSOBESEDNIK_TESTS=OFF -DSOBESEDNIK_BENCH=OFF >/dev/null
cmake --build build/package
rm -f build/package/sobesednik_*.deb
(cd build/package && fakeroot cpack -G DEB >/dev/null)
deb="$(ls build/package/sobesednik_*.deb)"
echo "== $deb" >&2
dpkg-deb --info "$deb" >&2

report="$(lintian --info --display-info --fail-on none "$deb" 2>&1)" || true
echo "$report" >&2
status=0
if grep -q '^E: ' <<<"$report"; then
  echo "package: lintian reports errors" >&2
  status=1
fi
while IFS= read -r line; do
  [ -n "$line" ] || continue
  tag="$(awk '{print $3}' <<<"$line")"
  known=0
  for k in "${kept_warnings[@]}"; do [ "$tag" = "$k" ] && known=1; done
  if [ "$known" -eq 0 ]; then
    echo "package: a lintian warning not kept in the list: $line" >&2
    status=1
  fi
done < <(grep '^W: ' <<<"$report" || true)
[ "$status" -eq 0 ] && echo "package: $deb passes lintian" >&2
exit "$status"
