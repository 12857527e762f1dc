#!/usr/bin/env bash
# The saver where Linux users run savers, and its Debian package, tested against the real
# programs: builds the package (scripts/package.sh), checks it with lintian, installs it with
# apt-get, then runs the installed saver under XScreenSaver's daemon, xsecurelock, MATE's
# screensaver and sway's idle daemon (through XWayland), each as a user other than root on a
# virtual screen, and purges the package. Prints PASS, FAIL or SKIP for every check and exits 1
# when one failed. Runs as root (it installs packages and makes the test user). Screenshots
# land in build/host-tests/. Usage: tests/host/run.sh [PACKAGE.deb]
set -uo pipefail
cd "$(dirname "$0")/../.."
source tests/host/host_lib.sh

bash scripts/install-deps.sh host >/dev/null
rm -rf "$shots" && mkdir -p "$shots"
trap cleanup EXIT
make_test_user

echo "== The Debian package"
# A package given as the argument is tested as it is; otherwise it is built from the tree.
deb=${1:-$(bash scripts/package.sh | tail -n 1)}
check "the package builds: $deb" test -f "$deb"
lintian --fail-on error "$deb" >"$shots/lintian.txt" 2>&1
check "lintian finds no error (build/host-tests/lintian.txt)" test $? -eq 0
grep -E '^[EW]:' "$shots/lintian.txt" | sed 's/^/    /'
case $deb in /*) ;; *) deb=./$deb ;; esac  # apt-get takes a path, not a package name
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$shots/install.txt" 2>&1
check "apt-get installs it (build/host-tests/install.txt)" package_is_installed
package_installed=1
dpkg-query -L imagesaver >"$shots/package-files.txt"

demo="/usr/share/imagesaver/demo/Demo Saver"
hack=/usr/libexec/xscreensaver/imagesaver
check "the doctor finds pictures in the installed demo" \
  run_quiet imagesaver-doctor "$demo"
check "MATE's theme file runs the installed hack" \
  grep -qx "Exec=$hack -root" /usr/share/applications/screensavers/imagesaver.desktop

echo "== The installed hack in a window it is given (as XScreenSaver's settings preview runs it)"
start_xvfb
open_host_window 100 80 400 300
saver=$demo
start_as_user "$shots/window-id.log" "$hack" --window-id "$host_window"
check "without a saver of the user's own it runs the demo saver" \
  wait_saver "$demo --window-id $host_window" 15
check "the demo's pictures show in the window" \
  wait_for 20 shows_many_colours 400x300+100+80 window-id.png
echo "    window-id.png: $(screen_colours 400x300+100+80 window-id.png) colours in the window"
check "it ends on SIGTERM within 5 s" stop_and_wait "$saver_pid" 5
stop_xvfb

# Pictures that the screen shows plainly: two solid colours.
pics="$home/pictures"
as_user mkdir -p "$pics"
as_user convert -size 400x300 xc:'#ff0000' "$pics/red.png"
as_user convert -size 400x300 xc:'#00ff00' "$pics/green.png"
check "imagesaver-make makes the saver XScreenSaver runs" \
  as_user_quiet imagesaver-make --xscreensaver Holiday "$pics"
saver="$pics/Holiday"
check "the doctor on ~/.config/imagesaver/saver explains the saver it leads to" \
  doctor_follows_link

echo "== XScreenSaver $(dpkg-query -W -f='${Version}' xscreensaver)"
start_xvfb
write_xscreensaver_settings
start_session_bus
# The daemon now and then stops right after its start (its log ends with "running in process",
# before it looks at the X input extension) and never answers; a second start does. What the
# stuck one waited in goes to the log.
start_daemon() {
  start_as_user "$shots/xscreensaver.log" xscreensaver --no-splash --verbose
  daemon_pid=$last_pid
  wait_for "$1" as_user_quiet xscreensaver-command -time
}
if ! start_daemon 15; then
  stuck=$(pgrep -u "$user" -x xscreensaver | head -n 1)
  { echo "== the daemon did not answer; it waited in: $(cat "/proc/$stuck/wchan" 2>/dev/null)"
    cat "$shots/xscreensaver.log"; } >>"$shots/xscreensaver-stuck.log"
  stop_pid "$daemon_pid"
  pkill -u "$user" -x xscreensaver
  start_daemon 0
fi
check "the daemon answers" wait_for 30 as_user_quiet xscreensaver-command -time
as_user_quiet xscreensaver-command -activate
check "activated, it runs the saver under its own name with --root" \
  wait_saver "$saver --root" 15
check "the saver's pictures fill the screen" wait_pictures xscreensaver.png 20
check "no window of the program stands outside the daemon's" only_windows_of XScreenSaver
as_user_quiet xscreensaver-command -deactivate
check "deactivated, the saver ends within 5 s" wait_gone 5 "$saver_pid"
stop_pid "$daemon_pid"
stop_session_bus
stop_xvfb

echo "== xsecurelock's saver_xscreensaver"
start_xvfb
start_session_bus
start_as_user "$shots/xsecurelock.log" env XSECURELOCK_SAVER=saver_xscreensaver \
  XSECURELOCK_XSCREENSAVER_PATH=/usr/libexec/xscreensaver xsecurelock
locker_pid=$last_pid
check "locked, it runs the saver under its own name" wait_saver "$saver -root" 15
check "the saver's pictures fill the screen" wait_pictures xsecurelock.png 20
stop_pid "$locker_pid"
check "unlocked, the saver ends within 5 s" wait_gone 5 "$saver_pid"
stop_session_bus
stop_xvfb

echo "== MATE's screensaver $(dpkg-query -W -f='${Version}' mate-screensaver)"
start_xvfb
start_session_bus
as_user gsettings set org.mate.screensaver mode "'single'"
as_user gsettings set org.mate.screensaver themes "['screensavers-imagesaver']"
as_user gsettings set org.mate.screensaver lock-enabled false
start_as_user "$shots/openbox.log" openbox
wm_pid=$last_pid
start_as_user "$shots/mate-screensaver.log" mate-screensaver --no-daemon --debug
mate_pid=$last_pid
check "mate-screensaver answers" wait_for 15 as_user_quiet mate-screensaver-command -q
as_user_quiet mate-screensaver-command -a
check "activated, it runs the saver under its own name with -root" wait_saver "$saver -root" 15
check "the saver's pictures fill the screen" wait_pictures mate.png 20
as_user_quiet mate-screensaver-command -d
check "deactivated, the saver ends within 3 s" wait_gone 3 "$saver_pid"
stop_pid "$mate_pid"
start_as_user "$shots/mate-preferences.log" mate-screensaver-preferences
preferences_pid=$last_pid
check "the preferences' preview runs the saver" wait_saver "$saver -root" 20
check "the preview shows the saver's pictures" wait_pictures mate-preferences.png 20
stop_pid "$preferences_pid"
check "closed, the preview's saver ends within 3 s" wait_gone 3 "$saver_pid"
stop_pid "$wm_pid"
stop_session_bus
stop_xvfb

echo "== Wayland: sway $(dpkg-query -W -f='${Version}' sway) headless, swayidle, XWayland"
test_wayland_recipe

echo "== Purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq imagesaver >"$shots/purge.txt" 2>&1
package_installed=0
check "purged, dpkg knows no imagesaver" not package_is_installed
check "nothing of the package is left on the system" package_files_gone

summary
