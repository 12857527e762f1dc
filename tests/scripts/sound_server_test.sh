#!/usr/bin/env bash
# The test sound server's runtime folder: a folder that is not the user's own with mode 0700
# (made by someone else, open to all, or a link) is never used; a new private one is.
set -euo pipefail
source "$1/scripts/sound-server.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

check() {  # name, folder given, expect "kept" or "replaced"
  local name=$1 given=$2 expect=$3
  unset SOUND_SERVER_OWN_RUNTIME_DIR
  XDG_RUNTIME_DIR=$given use_private_runtime_dir
  local chosen=$XDG_RUNTIME_DIR got=replaced
  [ "$chosen" = "$given" ] && got=kept
  if [ "$got" != "$expect" ] || [ "$(stat -c '%u %a' "$chosen")" != "$(id -u) 700" ] ||
     [ -L "$chosen" ]; then
    echo "FAIL $name: $given -> $chosen ($got, $(stat -c '%u %a' "$chosen"))"
    fail=1
  else
    echo "ok   $name"
  fi
  [ "$got" = replaced ] && rm -rf "$chosen"
  return 0
}

mkdir -m 700 "$work/own"
mkdir -m 777 "$work/open"
mkdir -m 755 "$work/readable"
mkdir -m 700 "$work/target" && ln -s "$work/target" "$work/link"
check "own private folder" "$work/own" kept
check "folder open to all" "$work/open" replaced
check "folder others can read" "$work/readable" replaced
check "link to a private folder" "$work/link" replaced
check "missing folder" "$work/missing" replaced
check "unset" "" replaced
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  mkdir -m 700 "$work/others" && chown nobody "$work/others"
  check "another user's private folder" "$work/others" replaced
fi
exit $fail
