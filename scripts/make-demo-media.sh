#!/usr/bin/env bash
# Makes the demo saver's pictures and music from nothing (ImageMagick, sox, lame, python3), so
# every file in demo/ is the project's own. The results are committed; run this only to change
# them.
set -euo pipefail
cd "$(dirname "$0")/../demo"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# The splash picture: a title card.
convert -size 960x540 gradient:'#1d2b53-#7e2553' -font "$font" -fill '#fff1e8' \
  -pointsize 72 -gravity center -annotate +0-30 'Image Saver' \
  -pointsize 28 -annotate +0+50 'a demo of pictures, captions, transitions and music' splash.png

# A JPEG stored on its side with the EXIF orientation "right, top": it shows upright.
convert -size 960x540 gradient:'#ff9a3c-#2b1d52' \
  -fill '#1b1b2f' -draw 'rectangle 0,400 960,540' \
  -fill '#ffd56b' -draw 'circle 480,400 480,330' \
  -fill '#3a2e39' -draw 'polygon 180,420 420,420 380,470 220,470' \
  -draw 'line 300,420 300,250' -fill '#f4f4f4' -draw 'polygon 305,260 305,410 400,410' \
  -rotate -90 -quality 88 harbour.jpg
python3 ../scripts/make-demo-media.py orient harbour.jpg 6

# A GIF (256 colours): balloons in a summer sky.
convert -size 960x540 gradient:'#9bd3f5-#e8f6ff' \
  -fill '#e63946' -draw 'circle 250,220 250,140' -draw 'line 250,300 260,460' \
  -fill '#f4a261' -draw 'circle 480,180 480,110' -draw 'line 480,250 470,420' \
  -fill '#2a9d8f' -draw 'circle 700,260 700,185' -draw 'line 700,335 690,480' \
  -colors 64 balloons.gif

# A vector picture: a Windows metafile written record by record.
python3 ../scripts/make-demo-media.py wmf house.wmf

# Music: two short tunes, one MP3 and one Ogg Vorbis.
sox -n -r 44100 -c 2 tune.wav synth 0.4 sine 523.25 synth 0.4 sine 659.25 : \
  synth 0.4 sine 783.99 : synth 0.8 sine 1046.5 fade 0 0 0.3 repeat 3 vol 0.3
lame --quiet -b 96 tune.wav morning.mp3
sox -n -r 44100 -c 2 evening.ogg synth 0.6 sine 392 : synth 0.6 sine 329.63 : \
  synth 0.6 sine 261.63 : synth 1.2 sine 196 fade 0 0 0.5 repeat 2 vol 0.3
rm tune.wav
