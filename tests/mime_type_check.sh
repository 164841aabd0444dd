#!/bin/sh
# Checks the G-code file type in a database built, as the package's is, from the system's
# types and ours: a text file named *.nc is G-code, a netCDF file (classic or netCDF-4)
# named *.nc stays netCDF, and the content rules know a netCDF file without a name to go
# by. Asks GIO (GNOME and most desktops) and xdg-mime as GNOME runs it. Skips (77) when
# the MIME tools are missing.
# Usage: mime_type_check.sh chordwright-mime.xml
set -u
ours=$1
system=/usr/share/mime/packages/freedesktop.org.xml
for tool in update-mime-database gio; do
  command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
[ -f "$system" ] || { echo "no $system: skipped"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/share/mime/packages" "$scratch/home" "$scratch/files"
cp "$system" "$scratch/share/mime/packages/"
cp "$ours" "$scratch/share/mime/packages/chordwright.xml"
update-mime-database "$scratch/share/mime" >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }

files=$scratch/files
printf 'CDF\001\000\000\000\000\000\000\000\012' >"$files/classic.nc"
printf 'CDF\002\000\000\000\000\000\000\000\012' >"$files/offsets.nc"
printf '\211HDF\r\n\032\n\000\000\000\000' >"$files/netcdf4.nc"
printf 'CDF\001\000\000\000\000\000\000\000\012' >"$files/classic"
printf '%%\r\nG21 G90\r\nG0 X10 Y0\r\nG2 X0 Y10 I-10 J0 F300\r\n' >"$files/part.nc"
printf '%%\nO1000 (PART)\nG0 X0\n%%\n' >"$files/tape.nc"
printf '(no G words at all)\n' >"$files/comment.nc"
printf 'G1 X1\n' >"$files/part.gcode"

status=0
check() {  # check FILE TYPE TOOL TYPE-FOUND
  if [ "$4" != "$2" ]; then
    echo "$1: $3 says '$4', not $2"
    status=1
  fi
}
for case in classic.nc:application/x-netcdf offsets.nc:application/x-netcdf \
            netcdf4.nc:application/x-netcdf classic:application/x-netcdf \
            part.nc:text/x-gcode tape.nc:text/x-gcode comment.nc:text/x-gcode part.gcode:text/x-gcode; do
  file=${case%%:*}
  type=${case#*:}
  export XDG_DATA_HOME="$scratch/home" XDG_DATA_DIRS="$scratch/share"
  found=$(gio info "$files/$file" | sed -n 's/^  standard::content-type: //p')
  check "$file" "$type" gio "$found"
  if command -v xdg-mime >/dev/null 2>&1; then
    found=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$files/$file")
    check "$file" "$type" xdg-mime "$found"
  fi
done
[ $status -eq 0 ] && echo "the G-code and netCDF types as they should be"
exit $status
