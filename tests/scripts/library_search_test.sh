#!/usr/bin/env bash
# Where the programs look for their libraries.
#  1. No program or library of the build, nor of an installed tree, carries an empty, relative
#     or $ORIGIN entry in its search path, or one that reaches outside its own tree.
#  2. Started from a folder that holds files named like its libraries, the program loads none.
#  3. A saver copied into a folder of pictures does not load a decoder library from the folder
#     above it; the program in the build tree loads the one built beside it.
set -uo pipefail
source_dir=$1
build=$2
planted=$build/test-libs/planted/libplanted.so
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
fail=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fail=1; }

search_paths() {  # the RPATH and RUNPATH entries of an ELF file, one per line
  readelf -d "$1" 2>/dev/null | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p' |
    tr ':' '\n'
}

check_tree() {  # name, folder whose ELF files are checked, tree their entries must stay in
  local name=$1 folder=$2 tree=$3 file entries entry seen=0
  while IFS= read -r -d '' file; do
    head -c 4 "$file" | grep -q $'\x7fELF' || continue
    seen=$((seen + 1))
    readelf -d "$file" 2>/dev/null | grep -qE '\((RPATH|RUNPATH)\)' || continue
    entries=$(readelf -d "$file" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p')
    # An empty entry is a leading, trailing or doubled colon.
    case ":$entries:" in *::*) bad "$name: $file has an empty search path entry: [$entries]"; continue ;; esac
    while IFS= read -r entry; do
      case $entry in
        /*) case $entry/ in "$tree"/*) ;; *) bad "$name: $file searches $entry, outside $tree" ;; esac ;;
        *) bad "$name: $file has a relative search path entry: $entry" ;;
      esac
    done < <(search_paths "$file")
  done < <(find "$folder" -type f -print0)
  [ "$seen" -gt 0 ] || bad "$name: no programs found in $folder"
  ok "$name: $seen ELF files checked"
}

check_tree "build tree" "$build/bin" "$build"
check_tree "build libraries" "$build/lib" "$build"

# An installed tree, as a package would hold it.
DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null 2>&1 ||
  bad "installing into a staging folder failed"
check_tree "installed tree" "$work/root/usr" "/usr"

# 2. A folder holding files named like the program's libraries, the program started from it.
mkdir -p "$work/planted"
for name in libjpeg.so.62 libQt6Core.so.6 libQt6Gui.so.6 libxcb.so.1 libmpg123.so.0 \
            libmpegdll.so libstdc++.so.6; do
  cp "$planted" "$work/planted/$name"
done
(cd "$work/planted" && PLANTED_LIBRARY_MARK=$work/mark QT_QPA_PLATFORM=offscreen \
   timeout 30 "$build/bin/imagesaver" /p 1 >/dev/null 2>&1)
status=$?
if [ -e "$work/mark" ] || [ "$status" -eq 42 ]; then
  bad "a library in the working folder was loaded (exit $status)"
else
  ok "nothing loaded from the working folder (exit $status)"
fi

# 3. A copied saver with a decoder library planted in the folder above its pictures.
run_saver() {  # saver path; prints the decoder libraries the running saver mapped (15 s at most)
  local saver=$1 pid mapped=""
  (cd "$work" && PLANTED_LIBRARY_MARK=$work/mark QT_QPA_PLATFORM=offscreen \
     XDG_RUNTIME_DIR=$work/run exec "$saver" /s >/dev/null 2>&1) &
  pid=$!
  for _ in $(seq 150); do
    mapped=$(grep -o '/[^ ]*libmpegdll\.so' "/proc/$pid/maps" 2>/dev/null | sort -u)
    [ -n "$mapped" ] || [ -e "$work/mark" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.1
  done
  echo "$mapped"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
mkdir -p "$work/run" "$work/share/pictures" "$work/share/lib" && chmod 700 "$work/run"
cp "$planted" "$work/share/lib/libmpegdll.so"
cp "$source_dir/demo/sunrise.png" "$source_dir/demo/morning.mp3" "$work/share/pictures/"
"$build/bin/imagesaver-make" --copy "Copied" "$work/share/pictures" >/dev/null 2>&1 ||
  bad "imagesaver-make --copy failed"
mapped=$(run_saver "$work/share/pictures/Copied")
if [ -e "$work/mark" ] || grep -q "$work/share/lib" <<<"$mapped"; then
  bad "the copied saver loaded the library beside its pictures"
else
  ok "the copied saver loaded no library from beside its pictures (${mapped:-none mapped})"
fi

# The built program itself still finds the decoder library built with it.
"$build/bin/imagesaver-make" "Linked" "$work/share/pictures" >/dev/null 2>&1
mapped=$(run_saver "$work/share/pictures/Linked")
if grep -qx "$build/lib/libmpegdll.so" <<<"$mapped"; then
  ok "the built program loads $build/lib/libmpegdll.so"
else
  bad "the built program did not load its decoder library (mapped: ${mapped:-none})"
fi
exit $fail
