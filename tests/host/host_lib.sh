# Helpers of tests/host/run.sh: the test user, virtual screens, screenshots, processes and the
# PASS/FAIL tally. Sourced, not run.

user=imagesaver-host
shots=$PWD/build/host-tests
home=
passed=0
failed=0
skipped=0
package_installed=0
saver_pid=
xvfb_pid=
bus_pid=
started_pids=()

check() {
  local what=$1
  shift
  if "$@"; then
    echo "PASS: $what"
    passed=$((passed + 1))
  else
    echo "FAIL: $what"
    failed=$((failed + 1))
  fi
}

skip() {
  echo "SKIP: $1"
  skipped=$((skipped + 1))
}

not() { ! "$@"; }

run_quiet() { "$@" >>"$shots/commands.log" 2>&1; }

summary() {
  echo "== host tests: $passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ]
}

# A user of its own with a fresh home for every run: XScreenSaver launches no hack as root.
make_test_user() {
  id "$user" >/dev/null 2>&1 || useradd --no-create-home --home-dir /nonexistent \
    --shell /bin/sh "$user"
  home=$(mktemp -d /tmp/imagesaver-host.XXXXXX)
  chmod 755 "$home"
  mkdir -m 700 "$home/run"
  chown -R "$user:" "$home"
}

# Runs a command as the test user in an environment of its own, on the current screen and
# session bus. start_as_user LOG COMMAND... runs it in the background with its output in LOG and
# sets last_pid to the command's own id (setpriv and env replace themselves by it).
user_prefix() {
  prefix=(setpriv --reuid="$user" --regid="$user" --init-groups -- env -i HOME="$home"
    USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/run"
    DISPLAY="${DISPLAY:-}")
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
    prefix+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
  return 0
}
as_user() {
  user_prefix
  "${prefix[@]}" "$@"
}
start_as_user() {
  local log=$1
  shift
  user_prefix
  "${prefix[@]}" "$@" >"$log" 2>&1 &
  last_pid=$!
}
as_user_quiet() { as_user "$@" >>"$shots/commands.log" 2>&1; }

wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# An 800x600 virtual screen that the test user may reach.
start_xvfb() {
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 800x600x24 -ac -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_for 10 test -s "$fd_file"
  export DISPLAY=":$(cat "$fd_file")"
  rm -f "$fd_file"
}

stop_xvfb() {
  stop_pid "$xvfb_pid"
  xvfb_pid=
  unset DISPLAY
}

# A session bus of the test user's own, as a desktop session has.
start_session_bus() {
  local out
  out=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")
  bus_pid=$(sed -n 2p <<<"$out")
}

stop_session_bus() {
  stop_pid "$bus_pid"
  bus_pid=
  unset DBUS_SESSION_BUS_ADDRESS
}

stop_pid() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null
  wait_for 5 not kill -0 "$1" 2>/dev/null || kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 0
}

stop_and_wait() {
  kill "$1" 2>/dev/null
  wait_gone "$2" "$1"
}

# Whether the process `$2` ends within `$1` seconds (a process that never ran did not end).
wait_gone() {
  [ -n "${2:-}" ] && wait_for "$1" not kill -0 "$2" 2>/dev/null
}

# The saver process started with exactly this command line (argv[0] is the path it runs
# under, and so its name); sets saver_pid.
find_saver() {
  local pid
  for pid in $(pgrep -u "$user" -f -- "$saver"); do
    if [ "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" = "$1 " ]; then
      saver_pid=$pid
      return 0
    fi
  done
  return 1
}
wait_saver() {
  saver_pid=
  wait_for "$2" find_saver "$1"
}

# A top-level window of ImageMagick's display (blue), standing for a host's preview window;
# sets host_window.
open_host_window() {
  display -size "$3x$4" -geometry "+$1+$2" xc:'#0000ff' >/dev/null 2>&1 &
  started_pids+=($!)
  host_window=
  wait_for 10 eval 'host_window=$(xdotool search --onlyvisible --name ImageMagick 2>/dev/null |
    head -n 1); [ -n "$host_window" ]'
}

# How many colours a part of the screen shows (WxH+X+Y): one for a plain window.
screen_colours() {
  import -display "$DISPLAY" -window root "$shots/$2" 2>/dev/null &&
    convert "$shots/$2" -crop "$1" +repage -format %k info:
}
shows_many_colours() { [ "$(screen_colours "$1" "$2")" -ge 50 ]; }

# How many pixels of the screenshot show one of the two pictures' colours.
picture_pixels() {
  convert "$1" -format %c histogram:info:- 2>/dev/null |
    awk '/#FF0000|#00FF00/ { n += $1 } END { print n + 0 }'
}

# Takes screenshots until the pictures cover at least `min` pixels (the 400x300 picture
# centred on the screen: 120000); keeps the last one as `name`.
screen_shows_pictures() {
  local file=$shots/$1
  if [ -n "${WAYLAND_SCREENSHOT:-}" ]; then
    as_user env WAYLAND_DISPLAY="$WAYLAND_SCREENSHOT" grim - >"$file" 2>/dev/null || return 1
  else
    import -display "$DISPLAY" -window root "$file" 2>/dev/null || return 1
  fi
  [ "$(picture_pixels "$file")" -ge "$2" ]
}
wait_pictures() {
  wait_for "$2" screen_shows_pictures "$1" "${3:-80000}"
  local result=$?
  echo "    $1: $(picture_pixels "$shots/$1") picture pixels"
  return $result
}

# Every top-level window that shows on the screen belongs to the host (its name starts with
# `host`): the saver draws only inside the host's window.
only_windows_of() {
  local id others=0
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
      if ! xwininfo -id "$id" | grep -q "Window id: $id \"$1"; then
        echo "    a window outside the host's: $(xwininfo -id "$id" | grep 'Window id')"
        others=$((others + 1))
      fi
    fi
  done
  [ "$others" -eq 0 ]
}

# XScreenSaver's settings as xscreensaver-settings writes them: the one hack, no lock, no fade.
write_xscreensaver_settings() {
  as_user tee "$home/.xscreensaver" >/dev/null <<'EOF'
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
splash:		False
fade:		False
unfade:		False
programs:							      \
			imagesaver -root			    \n
EOF
}

doctor_follows_link() {
  local report
  report=$(as_user imagesaver-doctor "$home/.config/imagesaver/saver")
  grep -q "^Saver \"Holiday\"" <<<"$report" && grep -q "$pics/Holiday.002" <<<"$report"
}

package_is_installed() {
  dpkg-query -W -f='${Status}' imagesaver 2>/dev/null | grep -q "install ok installed"
}

package_files_gone() {
  local path left=0
  while IFS= read -r path; do
    # Folders the package shares with the system stay.
    [ -d "$path" ] && [ ! -L "$path" ] && continue
    if [ -e "$path" ] || [ -L "$path" ]; then
      echo "    left: $path"
      left=$((left + 1))
    fi
  done <"$shots/package-files.txt"
  for path in /usr/share/imagesaver /usr/share/doc/imagesaver; do
    [ -e "$path" ] && { echo "    left: $path"; left=$((left + 1)); }
  done
  [ "$left" -eq 0 ]
}

# The README's recipe for Wayland: swayidle starts the saver full screen on idle (an X11
# program, through XWayland) and ends it on resume. sway runs headless with the pixman
# renderer; wtype's key press is the input that ends the idle time.
test_wayland_recipe() {
  local config=$home/sway.conf runtime=$home/run
  as_user tee "$config" >/dev/null <<EOF
xwayland enable
output HEADLESS-1 resolution 800x600
exec swayidle -w \\
  timeout 5 '"$saver" /s & echo \$! >"\$XDG_RUNTIME_DIR/imagesaver.pid"' \\
  resume 'kill "\$(cat "\$XDG_RUNTIME_DIR/imagesaver.pid")"'
EOF
  start_session_bus
  start_as_user "$shots/sway.log" env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$config"
  local sway_pid=$last_pid
  local socket=
  if ! wait_for 15 eval 'socket=$(cd "$runtime" && ls wayland-[0-9]* 2>/dev/null | grep -v lock | head -n 1); [ -n "$socket" ]'; then
    skip "sway did not start here: $(grep -m 3 -i error "$shots/sway.log" | tr '\n' ' ')"
    stop_pid "$sway_pid"
    stop_session_bus
    return
  fi
  check "idle, swayidle starts the saver full screen" wait_saver "$saver /s" 20
  check "the saver is an X11 client of XWayland" \
    grep -qz '^DISPLAY=:' "/proc/$saver_pid/environ"
  WAYLAND_SCREENSHOT=$socket check "grim sees the saver's pictures on the output" \
    wait_pictures sway.png 20
  as_user env WAYLAND_DISPLAY="$socket" wtype -k space
  check "on input, the saver ends within 3 s" wait_gone 3 "$saver_pid"
  WAYLAND_SCREENSHOT=$socket screen_shows_pictures sway-resumed.png 1
  check "and the pictures are gone from the output" \
    test "$(picture_pixels "$shots/sway-resumed.png")" -eq 0
  stop_pid "$sway_pid"
  stop_session_bus
}

cleanup() {
  local pid
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null
  for pid in "${started_pids[@]}"; do stop_pid "$pid"; done
  # Whatever the test user still runs belongs to these tests.
  for pid in $(pgrep -u "$user"); do kill "$pid" 2>/dev/null; done
  stop_session_bus
  [ -n "$xvfb_pid" ] && stop_xvfb
  if [ "$package_installed" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq imagesaver >/dev/null 2>&1
  fi
  [ -n "$home" ] && rm -rf "$home"
}
