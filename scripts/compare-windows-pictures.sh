#!/usr/bin/env bash
# Decodes the same picture files with the Linux build (Qt, libjpeg-turbo, our metafile player)
# and the Windows build under Wine (WIC, GDI) and prints, per file, the sizes, the share of
# pixels that differ and the largest difference of a colour channel. Needs build/ and
# build-win/ built (scripts/build.sh, scripts/build-windows.sh) and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${LINUX_BUILD_DIR:-build}/bin/decode_pictures
windows=${BUILD_DIR:-build-win}/bin/decode_pictures.exe
work=$(mktemp -d /tmp/imagesaver-pictures.XXXXXX)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$work/prefix"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wineboot -i >/dev/null 2>&1
mkdir -p "$work/files" "$work/linux" "$work/windows"

# Raster samples of a picture with gradients, edges and a transparent part.
src="$work/source.png"
convert -size 96x64 gradient:red-blue \( -size 96x64 pattern:checkerboard \) \
  -compose multiply -composite -fill '#20c040' -draw 'circle 60,30 60,50' "$src"
convert "$src" -quality 90 "$work/files/photo.jpg"
convert "$src" -quality 75 -sampling-factor 2x2 "$work/files/photo-420.jpg"
convert "$src" -colorspace CMYK -quality 95 "$work/files/cmyk.jpg"
convert "$src" -alpha set -fill none -draw 'color 0,0 floodfill' -channel A -fx 'j<16?0:1' \
  "$work/files/alpha-16bit.png"
convert "$work/files/alpha-16bit.png" -depth 8 PNG32:"$work/files/alpha-8bit.png"
convert "$src" -colors 32 "$work/files/indexed.gif"
convert "$src" -colors 16 -transparent '#000000' "$work/files/transparent.gif"
convert "$src" -type TrueColor BMP3:"$work/files/truecolor.bmp"
convert "$src" -colors 200 -type Palette BMP3:"$work/files/palette.bmp"
convert "$src" -define icon:auto-resize=48,32,16 "$work/files/icon.ico"
"$linux" --metafiles "$work/files"
cp tests/fixtures/metafiles/* "$work/files/"

files=("$work"/files/*)
"$linux" "$work/linux" "${files[@]}" >/dev/null || true
wine "$windows" "$(winepath -w "$work/windows")" \
  $(for f in "${files[@]}"; do winepath -w "$f"; done) >/dev/null 2>&1 || true

python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
def load(path):
    with open(path, 'rb') as f:
        head = f.readline().split()
        return int(head[0]), int(head[1]), f.read()
print(f"{'file':28} {'Linux':>9} {'Windows':>9} {'differing':>10} {'max diff':>8}")
for name in sorted(os.listdir(os.path.join(work, 'files'))):
    paths = [os.path.join(work, side, name + '.raw') for side in ('linux', 'windows')]
    if not all(os.path.exists(p) for p in paths):
        print(f"{name:28} {'yes' if os.path.exists(paths[0]) else 'refused':>9} "
              f"{'yes' if os.path.exists(paths[1]) else 'refused':>9}")
        continue
    (lw, lh, a), (ww, wh, b) = load(paths[0]), load(paths[1])
    if (lw, lh) != (ww, wh):
        print(f"{name:28} {f'{lw}x{lh}':>9} {f'{ww}x{wh}':>9}   sizes differ")
        continue
    differing = 0
    largest = 0
    for i in range(0, len(a), 4):
        pa, pb = a[i:i+4], b[i:i+4]
        if pa[3] == 0 and pb[3] == 0:
            continue  # both transparent: the colour means nothing
        d = max(abs(pa[k] - pb[k]) for k in range(4))
        if d:
            differing += 1
            largest = max(largest, d)
    share = 100.0 * differing / (lw * lh)
    print(f"{name:28} {f'{lw}x{lh}':>9} {f'{ww}x{wh}':>9} {share:9.2f}% {largest:8}")
PY
