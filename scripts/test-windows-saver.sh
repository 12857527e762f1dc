#!/usr/bin/env bash
# The saver program under Wine as a user runs it, on a virtual X server: /s shows the picture
# full screen (read back from the X server) and a key ends it with exit code 0, a second /s
# ends at once, /p <window> lives inside a window of another program and ends when that window
# goes, /c opens the settings dialog whose OK rewrites the settings file, and the demo saver's
# zip holds what a user installs. Runs in the Wine prefix of the caller
# (scripts/test-windows.sh); BUILD_DIR as there. Prints "saver processes: N passed, N failed"
# and fails when any failed. SHOTS=<folder> keeps the screenshots.
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-win}
work=$(mktemp -d /tmp/imagesaver-saver.XXXXXX)
shots=${SHOTS:-$work/shots}
mkdir -p "$shots"
passed=0
failed=0
pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }

# A free display number, chosen by the server itself.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(tr -d '\n' <"$work/display")
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# Wine keeps the screen it started with for as long as its server runs. The test programs ran
# without an X display, on a 1024x768 screen of Wine's own, and a saver would lay itself out for
# that: Wine starts again here, on this screen.
wineserver -k 2>/dev/null

# The centre pixel of the screen as rrggbb.
centre_colour() {
  import -window root "$1" 2>/dev/null &&
    convert "$1" -format '%[hex:p{400,300}]' info: 2>/dev/null | tail -c 6
}

# A saver of its own with one picture of one colour, so that the screen's middle tells.
saver="$work/Colour Saver"
mkdir -p "$saver"
cp "$build_dir/bin/imagesaver.scr" "$saver/Colour Saver.scr"
convert -size 640x480 xc:'#2080c0' "$saver/blue.png"
printf '[Set]\r\nScrName=Colour Saver\r\nuseeffects=1,\r\nImageInterval=1\r\nBackgroundColor=0\r\nEffectSpeed2=5\r\nPlayMusic=0\r\nMouseMove=0\r\nMousePress=0\r\nKeyboardPress=1\r\n[Caption]\r\nPosition=3\r\nFontName=Arial\r\nFontSize=16\r\nFontColor=16777215\r\nFontBold=1\r\n[Pictures]\r\nblue.png=1\r\n[captions]\r\nblue.png=HHHH\r\n' \
  >"$saver/Colour Saver.002"
program="$saver/Colour Saver.scr"

echo "== /s full screen"
timeout 60 wine "$program" /s >"$work/s.log" 2>&1 &
saver_pid=$!
colour=
for i in $(seq 40); do
  sleep 1
  colour=$(centre_colour "$shots/fullscreen.png")
  [ "$colour" = 2080C0 ] && break
done
if [ "$colour" = 2080C0 ]; then pass "/s shows the picture (centre #$colour)"; else
  fail "/s: the screen's centre is #$colour, not the picture's #2080C0"; fi

echo "== a second /s while the first runs"
timeout 30 wine "$program" /S >/dev/null 2>&1
second=$?
if [ "$second" -eq 0 ] && kill -0 "$saver_pid" 2>/dev/null; then
  pass "a second /s ended at once with 0, the first still runs"
else
  fail "the second /s ended with $second (first running: $(kill -0 "$saver_pid" 2>/dev/null && echo yes || echo no))"
fi

echo "== a key ends /s"
xdotool mousemove 400 300 key a 2>/dev/null
ended=
for i in $(seq 20); do
  if ! kill -0 "$saver_pid" 2>/dev/null; then ended=1; break; fi
  sleep 0.5
  xdotool key a 2>/dev/null
done
wait "$saver_pid"
code=$?
if [ -n "$ended" ] && [ "$code" -eq 0 ]; then pass "/s ended by a key with exit code 0"; else
  fail "/s after a key: ended=${ended:-no}, exit code $code"
  kill "$saver_pid" 2>/dev/null
fi

echo "== /p inside a window of another program"
host_out="$work/host.txt"
timeout 90 wine "$build_dir/bin/host_window.exe" 60 >"$host_out" 2>/dev/null &
host_pid=$!
for i in $(seq 100); do [ -s "$host_out" ] && break; sleep 0.1; done
hwnd=$(head -1 "$host_out" | tr -d '\r')
timeout 90 wine "$program" /p "$hwnd" >/dev/null 2>&1 &
preview_pid=$!
# The host goes three seconds after the preview's window appeared in it.
wait "$host_pid"
children=$(tr -d '\r' <"$host_out" | sed -n 's/^children: //p')
if [ "${children:-0}" -ge 1 ]; then pass "/p $hwnd lived in the host: $children child window(s)"; else
  fail "the host had no child window (${children:-no report})"; fi
wait "$preview_pid"
code=$?
if [ "$code" -eq 0 ]; then pass "/p ended with its host, exit code 0"; else
  fail "/p after its host went: exit code $code"; fi

echo "== /c opens the settings dialog; OK writes the settings file"
# Runs /c until the dialog shows, presses the keys in $2, screenshots it as $1.png and presses
# $3 (default Return: OK is the default button); sets dialog, still_open (the dialog after the
# keys of $2) and code.
settings_dialog() {
  timeout 90 wine "$program" /c >/dev/null 2>&1 &
  local pid=$!
  dialog=
  for _ in $(seq 120); do
    dialog=$(xdotool search --name '^Image Saver Setting$' 2>/dev/null | head -1)
    [ -n "$dialog" ] && break
    sleep 0.5
  done
  sleep 1
  # Without a window manager the keys go to the window under the pointer: the dialog's middle.
  xdotool mousemove 400 300 2>/dev/null
  local key
  for key in $2; do xdotool key "$key" 2>/dev/null; sleep 0.3; done
  import -window root "$shots/$1.png" 2>/dev/null
  still_open=$(xdotool search --name '^Image Saver Setting$' 2>/dev/null | head -1)
  xdotool key "${3:-Return}" 2>/dev/null
  wait "$pid"
  code=$?
}
settings_file="$saver/Colour Saver.002"
grep -q '^ImageSize=' "$settings_file" && fail "the test's settings file already names ImageSize"
settings_dialog configure ""
# The dialog's face (not the black root) fills the screen's middle.
face=$(convert "$shots/configure.png" -format '%[hex:p{400,300}]' info: 2>/dev/null | tail -c 6)
if [ -n "$dialog" ] && [ "$face" != 000000 ] && [ "$code" -eq 0 ] &&
  grep -q '^ImageSize=0' "$settings_file" && grep -q '^blue.png=1' "$settings_file" &&
  grep -q '^ImageInterval=1' "$settings_file"; then
  pass "/c showed the dialog (face #$face); OK wrote the settings and kept the pictures"
else
  fail "/c: dialog ${dialog:-not seen}, face #${face:-none}, exit code $code, file: $(tr -d '\r' <"$settings_file" | grep -E '^(ImageSize|ImageInterval|blue.png)=' | tr '\n' ' ')"
fi
# The focus starts on the page control; Tab, Tab go to the colour picker and the interval
# field, Up raises it by one.
settings_dialog configure-changed "Tab Tab Up"
if [ -n "$dialog" ] && [ "$code" -eq 0 ] && grep -q '^ImageInterval=2' "$settings_file"; then
  pass "a value raised in the dialog through the keyboard is what OK saves"
else
  fail "dialog ${dialog:-not seen}, exit code $code, $(grep -a '^ImageInterval=' "$settings_file" | tr -d '\r')"
fi
# Esc leaves the dialog open (neither button is the cancel button); Cancel (Alt+C) writes
# nothing, though a value was changed.
before=$(md5sum <"$settings_file")
settings_dialog configure-cancelled "Tab Tab Up Escape" alt+c
if [ -n "$dialog" ] && [ -n "$still_open" ] && [ "$code" -eq 0 ] &&
  [ "$(md5sum <"$settings_file")" = "$before" ]; then
  pass "Esc left the dialog open; Cancel ended it with 0 and left the settings file as it was"
else
  fail "dialog ${dialog:-not seen}, open after Esc: ${still_open:-no}, exit code $code, file $( [ "$(md5sum <"$settings_file")" = "$before" ] && echo unchanged || echo changed)"
fi

echo "== at 200 % the captions grow with the display's scale"
# Rows of the screen's lowest 60 that hold caption ink (white); nothing when none does (the
# bounding box of no ink is 0x0).
caption_rows() {
  convert "$1" -crop 800x60+0+540 +repage -threshold 90% -format '%@' info: 2>/dev/null |
    sed -n 's/^[1-9][0-9]*x\([1-9][0-9]*\)+.*/\1/p'
}
# The screen shot once the picture and its caption show: shot_with_caption <file>.
shot_with_caption() {
  timeout 60 wine "$program" /s >/dev/null 2>&1 &
  local pid=$!
  for i in $(seq 40); do
    sleep 1
    [ "$(centre_colour "$1")" = 2080C0 ] && [ -n "$(caption_rows "$1")" ] && break
  done
  xdotool key a 2>/dev/null
  wait "$pid"
}
set_dpi() {
  timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >/dev/null 2>&1
  wineserver -k 2>/dev/null
}
shot_with_caption "$shots/caption-100.png"
set_dpi 192
shot_with_caption "$shots/caption-200.png"
set_dpi 96
small=$(caption_rows "$shots/caption-100.png")
large=$(caption_rows "$shots/caption-200.png")
colour=$(convert "$shots/caption-200.png" -format '%[hex:p{400,300}]' info: 2>/dev/null | tail -c 6)
if [ -n "$small" ] && [ -n "$large" ] && [ $((large * 10)) -ge $((small * 16)) ] &&
  [ "$colour" = 2080C0 ]; then
  pass "caption $small rows high at 96 dpi, $large at 192; the picture fills the screen"
else
  fail "caption rows at 96 dpi: ${small:-none}, at 192: ${large:-none}; centre #$colour"
fi

echo "== the demo saver's zip"
unzip -qo "$build_dir/demo-saver-windows.zip" -d "$work/unzipped"
missing=0
for f in "Demo Saver.scr" "Demo Saver.002" splash.png sunrise.png harbour.jpg morning.mp3; do
  [ -s "$work/unzipped/Demo Saver/$f" ] || { echo "missing: $f"; missing=1; }
done
if [ "$missing" -eq 0 ]; then pass "the zip holds the saver, its settings, pictures and music"; else
  fail "the zip lacks files"; fi
# The demo saver as unzipped: its splash (dark blue to purple, white text) fills the middle.
timeout 60 wine "$work/unzipped/Demo Saver/Demo Saver.scr" /s >/dev/null 2>&1 &
demo_pid=$!
colour=000000
for i in $(seq 40); do
  sleep 1
  colour=$(centre_colour "$shots/demo.png")
  [ -n "$colour" ] && [ "$colour" != 000000 ] && break
done
xdotool key a 2>/dev/null
wait "$demo_pid"
code=$?
if [ "$colour" != 000000 ] && [ "$code" -eq 0 ]; then
  pass "the unzipped demo saver shows its pictures (centre #$colour) and ends with 0"
else
  fail "the unzipped demo saver: centre #$colour, exit code $code"
fi

echo "saver processes: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
