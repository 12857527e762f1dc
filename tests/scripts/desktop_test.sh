#!/usr/bin/env bash
# The full-screen saver on a real desktop: a window manager (openbox, xfwm4), a panel (tint2), a
# notification daemon (dunst), an always-on-top window, with and without a compositor (picom).
# Whatever is mapped, raised or activated after the start stays behind the saver, its keys reach
# the saver, and one key then ends it.
# Arguments: the source folder, the build folder; a third names a folder for the screenshots.
set -uo pipefail
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
shots=${3:-}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for c in Xvfb openbox tint2 dunst notify-send wmctrl xdotool xlogo import convert xsetroot \
    dbus-daemon xprop; do
  command -v "$c" >/dev/null || { echo "SKIP: $c is not installed"; exit 0; }
done

# A saver with a red picture on a blue background: any other colour on the screen is a leak.
mkdir -p "$work/saver" "$work/run" && chmod 700 "$work/run"
ln -s "$build/bin/imagesaver" "$work/saver/My Saver"
convert -size 400x300 xc:red "BMP3:$work/saver/red.bmp"
printf '[Set]\nuseeffects=10,\nImageInterval=30\nEffectSpeed2=1\nBackgroundColor=16711680\n%s' \
  'KeyboardPress=1
MouseMove=0
MousePress=1
[Caption]
Position=0
[Pictures]
red.bmp=1
' >"$work/saver/My Saver.002"

fail=0
start() {  # command...: runs in the background, remembered for the cleanup
  "$@" >>"$work/log" 2>&1 &
  pids+=($!)
}
colour() {  # x y: the screen's colour there as RRGGBB
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-F]\{6\}\).*/\1/p' | head -1
}
wait_colour() {  # x y RRGGBB tenths
  local i
  for ((i = 0; i < $4; i++)); do
    [ "$(colour "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  return 1
}

run_case() {  # window manager, compositor ("" or picom)
  local wm=$1 comp=$2 name="$1${2:+ + $2}"
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  local i
  for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -1 "$work/display")
  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\n' ' ')
  export DBUS_SESSION_BUS_ADDRESS=${bus%% *}
  local buspid=${bus#* }
  xsetroot -solid green
  case $wm in
    openbox) start openbox ;;
    xfwm4) start xfwm4 --compositor=off --sm-client-disable ;;
  esac
  start tint2
  local panel=$!
  start dunst
  [ -n "$comp" ] && start picom --backend xrender
  start xlogo -geometry 200x200+20+20 -title ontop
  sleep 2
  wmctrl -r ontop -b add,above
  start xlogo -geometry 150x150+400+250 -title editor
  sleep 1

  # Under LeakSanitizer, what the libraries below us keep by design is not ours to report.
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/run" \
    LSAN_OPTIONS="suppressions=$source/tests/support/third_party_leaks.supp:print_suppressions=0" \
    "$work/saver/My Saver" /s 2>"$work/saver.err" &
  local saver=$!
  pids+=($saver)
  if ! wait_colour 320 240 FF0000 100; then
    echo "FAIL $name: the saver does not show"; fail=1
  fi
  # Everything that comes after the start.
  notify-send -t 20000 "Hello there" "a notification sent while the saver runs"
  wmctrl -a editor
  start xlogo -geometry 120x120+480+40 -title later
  sleep 1
  wmctrl -r later -b add,above
  kill "$panel"
  start tint2
  sleep 2
  [ -n "$shots" ] && import -window root "$shots/desktop-$wm${comp:+-$comp}.png"
  local x y c leaks=""
  # Notification (top right), panel (bottom), the windows on top, activated and mapped later.
  for xy in "500 70" "600 90" "20 470" "320 470" "100 100" "480 300" "540 100" "5 5" "635 475"; do
    read -r x y <<<"$xy"
    c=$(colour "$x" "$y")
    [ "$c" = 0000FF ] || [ "$c" = FF0000 ] || leaks+=" ($x,$y)=$c"
  done
  [ -z "$leaks" ] || { echo "FAIL $name: shows through the saver:$leaks"; fail=1; }
  local window states
  window=$(xdotool search --onlyvisible --name '^imagesaver$' | head -1)
  states=$(xprop -id "$window" _NET_WM_STATE 2>/dev/null)
  case $states in
    *SKIP_TASKBAR*SKIP_PAGER*) ;;
    *) echo "FAIL $name: not kept off the taskbar and pager: $states"; fail=1 ;;
  esac
  xdotool key a
  for ((i = 0; i < 50; i++)); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$saver" 2>/dev/null; then
    echo "FAIL $name: a key does not end the saver"; fail=1
  elif ! wait "$saver"; then
    echo "FAIL $name: the saver failed: $(cat "$work/saver.err")"; fail=1
  else
    # The notification was there all along, behind the saver.
    [ -n "$shots" ] && import -window root "$shots/desktop-$wm${comp:+-$comp}-after.png"
    c=$(colour 500 70)
    if [ "$c" = 0000FF ] || [ "$c" = FF0000 ]; then
      echo "FAIL $name: no notification behind the saver"; fail=1
    else
      echo "ok   $name"
    fi
  fi
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  kill "$buspid" 2>/dev/null
  wait 2>/dev/null
  pids=()
}

run_case openbox ""
command -v picom >/dev/null && run_case openbox picom
if command -v xfwm4 >/dev/null; then
  run_case xfwm4 ""
  command -v picom >/dev/null && run_case xfwm4 picom
fi
exit $fail
