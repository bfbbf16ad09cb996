#!/usr/bin/env bash
# Runs a command in a desktop of its own: an X server in memory (Xvfb, 1024x768) with a window
# manager (Openbox), so that windows are real windows, framed, moved and stacked by a manager.
# Installs xvfb, openbox, xdotool and x11-utils when missing (as root, or with sudo).
#   tests/x11/x11-session.sh COMMAND [ARGS...]
set -euo pipefail

"$(dirname "$0")/../../scripts/apt-install.sh" xvfb openbox xdotool x11-utils

session=$(mktemp -d)
# Xvfb picks a free display number itself and writes it out once it is ready to serve.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$session/display" 2>"$session/xvfb.log" &
xvfb_pid=$!
openbox_pid=
cleanup() {
    [[ -n $openbox_pid ]] && kill "$openbox_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$session"
}
trap cleanup EXIT

for _ in $(seq 300); do
    [[ -s $session/display ]] && break
    sleep 0.1
done
[[ -s $session/display ]] || { echo "x11-session: Xvfb did not start" >&2; cat "$session/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$session/display")

# Openbox with its defaults and no desktop session around it.
HOME="$session" XDG_CONFIG_HOME="$session" openbox --sm-disable >"$session/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || {
    echo "x11-session: the window manager did not start" >&2
    cat "$session/openbox.log" >&2
    exit 1
}

"$@"
