#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it as it will be installed:
# unpacked with dpkg -x into a scratch folder, its control fields and exact file list, the
# stripped programs run from there (the converter over every golden case), the desktop
# entry, the AppStream data, the G-code file type and lintian. Any failure, or any lintian
# error, fails the step; lintian's warnings are shown.
# Usage: scripts/check-package.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh dpkg-dev file librsvg2-bin lintian appstream \
  desktop-file-utils shared-mime-info
dir=${1:-build-package}
scripts/package.sh "$dir"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

version=$(sed -n 's/^project(Chordwright VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
deb="$dir/chordwright_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "FAIL: no $deb" >&2; exit 1; }
echo "== Checking $deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg -x "$deb" "$root"

# Control fields: the version everywhere the same, dependencies computed from the binaries.
[ "$(dpkg-deb -f "$deb" Package)" = chordwright ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version field is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture field is not $arch"
[ "$(dpkg-parsechangelog -l packaging/changelog -S Version)" = "$version" ] ||
  fail "packaging/changelog does not start with version $version"
grep -q "<release version=\"$version\"" app/io.github.chordwright.metainfo.xml ||
  fail "the AppStream data has no release $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6; do
  [[ "$depends" == *"$library ("* ]] || fail "Depends lacks $library: $depends"
done

# The file list, exactly: what the package holds and nothing else.
expected=(
  usr/bin/chordwright
  usr/bin/chordwright-convert
  usr/share/applications/chordwright.desktop
  usr/share/doc/chordwright/changelog.gz
  usr/share/doc/chordwright/copyright
  usr/share/icons/hicolor/scalable/apps/chordwright.svg
  usr/share/metainfo/io.github.chordwright.metainfo.xml
  usr/share/mime/packages/chordwright.xml
)
icon_sizes=(16 22 24 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/chordwright.png")
done
for program in chordwright chordwright-convert; do
  [ -f "man/$program.1" ] && expected+=("usr/share/man/man1/$program.1.gz")
done
if ! diff -u <(printf '%s\n' "${expected[@]}" | sort) \
             <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort); then
  fail "the file list differs (- expected, + in the package)"
fi

for size in "${icon_sizes[@]}"; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/chordwright.png"
  [ -f "$png" ] && { file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not $size x $size"; }
done
for program in chordwright chordwright-convert; do
  binary="$root/usr/bin/$program"
  file "$binary" | grep -q ", stripped" || fail "$program is not stripped"
  if ldd "$binary" | grep "not found"; then fail "$program misses libraries"; fi
done

# The programs, run from the unpacked tree (the libraries are the system's).
convert="$root/usr/bin/chordwright-convert"
[ "$("$convert" --version)" = "chordwright-convert $version" ] || fail "chordwright-convert --version"
for folder in tests/golden/*/; do
  args=()
  [ -f "$folder/args" ] && while IFS= read -r line; do [ -n "$line" ] && args+=("$line"); done < "$folder/args"
  want=0
  [ -f "$folder/exit" ] && want=$(tr -d '[:space:]' < "$folder/exit")
  status=0
  "$convert" --quiet "${args[@]}" "$folder/input.nc" "$scratch/out.nc" 2>/dev/null || status=$?
  [ "$status" = "$want" ] || fail "golden $folder: exit $status, expected $want"
  if [ -f "$scratch/out.nc" ]; then
    cmp -s "$scratch/out.nc" "$folder/expected.nc" || fail "golden $folder: output differs"
  else
    [ ! -s "$folder/expected.nc" ] || fail "golden $folder: no output saved"
  fi
  rm -f "$scratch/out.nc"
done
# The window: --version prints and exits once the window knows it; until then it starts
# and stays up on the offscreen platform, which is as much as shows it runs.
status=0
window_says=$(QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/chordwright" --version 2>&1) || status=$?
case $status in
  0) [ "$window_says" = "chordwright $version" ] || fail "chordwright --version said: $window_says" ;;
  124) echo "chordwright started and ran for 5 s (it does not answer --version yet)" ;;
  *) fail "chordwright exited with $status: $window_says" ;;
esac

# Desktop integration.
desktop-file-validate "$root/usr/share/applications/chordwright.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=chordwright %f' "$root/usr/share/applications/chordwright.desktop" || fail "Exec line"
grep -q '^MimeType=.*text/x-gcode;' "$root/usr/share/applications/chordwright.desktop" || fail "MimeType line"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.chordwright.metainfo.xml" ||
  fail "appstreamcli validate"
# The G-code globs, in a database built from the system's types and ours: each is
# text/x-gcode's, *.nc with a lower weight than netCDF's, whose files the content tells
# apart (tests/mime_type_check.sh).
mkdir -p "$scratch/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$root/usr/share/mime/packages/chordwright.xml" \
  "$scratch/mime/packages/"
update-mime-database "$scratch/mime" > "$scratch/mime.log" 2>&1 ||
  { cat "$scratch/mime.log"; fail "update-mime-database"; }
for glob in gcode ngc gc tap cnc; do
  grep -qx "[0-9]*:text/x-gcode:\*\.$glob" "$scratch/mime/globs2" || fail "*.$glob is not text/x-gcode"
done
grep -qx "50:application/x-netcdf:\*\.nc" "$scratch/mime/globs2" || fail "*.nc is no longer netCDF's"
grep -qx "40:text/x-gcode:\*\.nc" "$scratch/mime/globs2" || fail "*.nc is not G-code's, below netCDF"

echo "== lintian"
status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v '^running with root privileges' <<< "$report" || true
[ "$status" = 0 ] || fail "lintian reports errors"

if [ "$failures" -gt 0 ]; then
  echo "== Package check: $failures failure(s)" >&2
  exit 1
fi
echo "== Package check passed: $deb"
