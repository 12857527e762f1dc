#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test. With "host" also
# what the host tests (tests/host/run.sh) need: the screensaver hosts (XScreenSaver,
# xsecurelock, MATE's screensaver with a window manager and D-Bus), sway with XWayland,
# swayidle, grim and wtype for the Wayland recipe, and lintian for the package. With "windows"
# also the mingw-w64 cross compiler (POSIX threads) and Wine, for the Windows build and its tests.
# Idempotent: packages already present are not touched, and the package lists
# are refreshed only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  qt6-image-formats-plugins qt6-qpa-plugins
  libjpeg62-turbo-dev
  fonts-liberation2 fonts-croscore fonts-dejavu-core fonts-comic-neue fonts-wine
  fonts-droid-fallback fonts-noto-color-emoji
  libuchardet-dev
  clang-14 libclang-rt-14-dev
  libxcb1-dev libxcb-xinerama0-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
  libmpg123-dev mpg123 libpulse-dev libasound2-dev libgstreamer1.0-dev
  pipewire pipewire-bin pipewire-pulse wireplumber dbus-session-bus-common
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad gstreamer1.0-pulseaudio gstreamer1.0-alsa fluid-soundfont-gm
  lame sox pulseaudio pulseaudio-utils
  openbox xfwm4 tint2 dunst libnotify-bin wmctrl picom x11-apps dbus xserver-xephyr
)
if [ "${1:-}" = host ]; then
  packages+=(xscreensaver xsecurelock mate-screensaver openbox dbus dbus-x11 sway swayidle grim
    wtype xwayland lintian)
fi
if [ "${1:-}" = windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    wine wine64 googletest unzip)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
