#!/usr/bin/env bash
# The desktop program in real windows under a window manager (run by run-window-tests.sh inside
# x11-session.sh): the skinned frame is the only frame, its title band carries the caption and
# working buttons, dragging it moves the window, its edges resize it. Pointer and keys are
# real X events (xdotool), the window manager's view comes from xprop.
set -uo pipefail

gui=${1:?the korvalend executable}
builder=${2:?the korvalend-builder executable}
settings=$(mktemp -d)
export XDG_CONFIG_HOME=$settings
export QT_QPA_PLATFORM=xcb
trap 'rm -rf "$settings"' EXIT

passed=0
failed=0
# check NAME CONDITION-COMMAND...: the condition must hold within 5 s (windows change as the
# window manager gets round to it, later on a busy machine).
check() {
    local name=$1
    shift
    for _ in $(seq 50); do
        if "$@"; then
            passed=$((passed + 1))
            echo "window-test: ok   $name"
            return
        fi
        sleep 0.1
    done
    failed=$((failed + 1))
    echo "window-test: FAIL $name"
}

# Title-band geometry of the program (title_bar_button.h, skin_frame.cpp): buttons 21x19, 2
# apart, 4 from the band's edges, in a band 28 high. Centres from the window's right edge:
close_x=15 maximise_x=38 minimise_x=61 help_x=84 menu_x=14 band_y=13

window_named() {  # the visible window whose name is exactly $1, waiting up to 20 s
    timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
geometry() {  # X Y WIDTH HEIGHT of window $1
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}
state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
click_at() {  # click_at X Y [BUTTON-COUNT]
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click --repeat "${3:-1}" --delay 80 1
    sleep 0.3
}
# drag WINDOW FROM-X FROM-Y DX DY: in steps, as a hand would. The first step of one pixel starts
# the move, and the window manager takes the mouse over from there: the window follows the
# rest. Each stage waits until the window has followed, so that a busy machine cannot leave the
# manager moving the window after the button is up.
drag() {
    local window=$1 fx=$2 fy=$3 dx=$4 dy=$5 start now
    xdotool mousemove "$fx" "$fy"
    sleep 0.3
    start=$(geometry "$window")
    xdotool mousedown 1
    sleep 0.3
    xdotool mousemove $((fx + 1)) "$fy"
    sleep 0.3
    for step in 1 2 3 4; do
        xdotool mousemove $((fx + dx * step / 4)) $((fy + dy * step / 4))
        for _ in $(seq 30); do
            now=$(geometry "$window")
            [[ $now != "$start" ]] && break
            sleep 0.1
        done
        [[ -n ${DRAG_DEBUG:-} ]] && echo "drag step $step: $now" >&2
        start=$now
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.3
}
moved_by() {  # moved_by WINDOW X Y DX DY: moved by DX, DY, give or take the starting pixel
    local gx gy gw gh
    read -r gx gy gw gh <<<"$(geometry "$1")"
    (( gx - $2 - $4 >= -1 && gx - $2 - $4 <= 0 && gy - $3 == $5 ))
}
geometry_is() { [[ "$(geometry "$1")" == "$2" ]]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
frameless() {  # the manager draws nothing around window $1
    xprop -id "$1" _NET_FRAME_EXTENTS | grep -q "= 0, 0, 0, 0"
}
visible_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }

# ---- The main window ----
"$gui" --demo cd-r 2>/dev/null &
pid=$!
main=$(window_named "Korvalend Media Check v3.1.4")
check "main window comes up" test -n "$main"
[[ -n $main ]] || { echo "window-test: $passed passed, $((failed + 1)) failed"; exit 1; }
# Shown, then centred on the 1024x768 screen; everything below starts from there.
check "main window: designed size 485x393, centred" geometry_is "$main" "269 187 485 393"
read -r x y w h <<<"$(geometry "$main")"
check "main window: no frame of the manager's, so the caption shows once" frameless "$main"

drag "$main" $((x + 200)) $((y + band_y)) 120 70
check "dragging the title band moves the window (120, 70)" moved_by "$main" "$x" "$y" 120 70
read -r x y w h <<<"$(geometry "$main")"

drag "$main" $((x + w - 2)) $((y + h - 2)) 60 40
check "dragging the lower right corner resizes the window to 545x433" \
    geometry_is "$main" "$x $y 545 433"
read -r x y w h <<<"$(geometry "$main")"

before=$(visible_windows "$pid")
click_at $((x + w - help_x)) $((y + band_y))
read -r x2 y2 w2 h2 <<<"$(geometry "$main")"
check "help button: nothing happens" test "$x2 $y2 $w2 $h2 $(visible_windows "$pid")" = "$x $y $w $h $before"

click_at $((x + w - maximise_x)) $((y + band_y))
check "maximise button maximises" bash -c "xprop -id $main _NET_WM_STATE | grep -q MAXIMIZED_HORZ"
check "maximised window fills the screen" geometry_is "$main" "0 0 1024 768"
click_at $((1024 - maximise_x)) "$band_y"
check "the same button then restores" geometry_is "$main" "$x $y $w $h"

click_at $((x + 200)) $((y + band_y)) 2
check "double-clicking the band maximises" geometry_is "$main" "0 0 1024 768"
click_at 200 "$band_y" 2
check "double-clicking it again restores" geometry_is "$main" "$x $y $w $h"

click_at $((x + w - minimise_x)) $((y + band_y))
check "minimise button minimises" bash -c "xprop -id $main _NET_WM_STATE | grep -q HIDDEN"
xdotool windowactivate "$main" 2>/dev/null
check "the window comes back" bash -c "! xprop -id $main _NET_WM_STATE | grep -q HIDDEN"

# A menu takes the keyboard a moment after it is mapped; a key sent before goes to the window
# underneath. Escape is therefore sent again until the menu has gone.
menu_open() { test "$(visible_windows "$pid")" -gt "$before"; }
escape_closes_menu() {
    xdotool key Escape
    sleep 0.2
    test "$(visible_windows "$pid")" -eq "$before"
}
click_at $((x + menu_x)) $((y + band_y))
check "system menu button opens the window menu" menu_open
check "Escape closes the menu" escape_closes_menu
click_at $((x + menu_x)) $((y + band_y))
for _ in $(seq 50); do menu_open && break; sleep 0.1; done
sleep 0.5
xdotool key Down Return  # the first enabled item: Minimise
check "the menu's Minimise minimises" bash -c "xprop -id $main _NET_WM_STATE | grep -q HIDDEN"
xdotool windowactivate "$main" 2>/dev/null
check "the window comes back again" bash -c "! xprop -id $main _NET_WM_STATE | grep -q HIDDEN"

# The about dialog, from the "Korvalend" button (376 + width - 475, 36, 89 x 21).
click_at $((x + 376 + w - 475 + 44)) $((y + 46))
about=$(window_named "Korvalend")
check "about dialog comes up" test -n "$about"
if [[ -n $about ]]; then
    read -r ax ay aw ah <<<"$(geometry "$about")"
    check "about dialog: no frame of the manager's" frameless "$about"
    check "about dialog: 486x420" test "$aw x $ah" = "486 x 420"
    click_at $((ax + aw - close_x)) $((ay + band_y))
    check "its title close button closes it" bash -c "! xdotool search --onlyvisible --name '^Korvalend\$' >/dev/null"
fi

click_at $((x + w - close_x)) $((y + band_y))
check "close button ends the program" ended "$pid"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
check "the program remembers the size it was given (545x433)" \
    grep -qs '"Width"=dword:00000221' "$settings/korvalend/settings"

# ---- The builder ----
"$builder" 2>/dev/null &
pid=$!
dialog=$(window_named "Korvalend Builder")
check "builder comes up" test -n "$dialog"
if [[ -n $dialog ]]; then
    read -r bx by bw bh <<<"$(geometry "$dialog")"
    check "builder: no frame of the manager's" frameless "$dialog"
    check "builder: 454x123" test "$bw x $bh" = "454 x 123"
    check "builder: centred on the screen" test "$bx $by" = "285 322"
    drag "$dialog" $((bx + 150)) $((by + band_y)) 50 30
    check "dragging the builder's band moves it" moved_by "$dialog" "$bx" "$by" 50 30
    read -r bx by bw bh <<<"$(geometry "$dialog")"
    click_at $((bx + bw - close_x)) $((by + band_y))
    check "its close button ends the builder" ended "$pid"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# ---- A start-up error ----
# With no usable drive the stop box comes while the splash stands, before the main window is
# shown: it must be centred on the screen and above the splash, which stays on top.
nodrive=$(mktemp)
printf 'korvalend-capture 1\naddress none\n' >"$nodrive"
"$gui" --replay "$nodrive" 2>/dev/null &
pid=$!
box=$(window_named "Error ...")
check "start-up error box comes up" test -n "$box"
if [[ -n $box ]]; then
    read -r ex ey ew eh <<<"$(geometry "$box")"
    # Qt centres the box for the size it expects before its last layout: within 20 pixels.
    check "start-up error box: centred on the screen ($ex $ey ${ew}x$eh)" \
        test $((ex + ew / 2 - 512)) -ge -20 -a $((ex + ew / 2 - 512)) -le 20 \
        -a $((ey + eh / 2 - 384)) -ge -40 -a $((ey + eh / 2 - 384)) -le 40
    above_all() {  # $1 is the last of the program's windows in the manager's stacking order
        local own top=""
        own=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | xargs -r printf '0x%x\n')
        for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
            grep -qix "$(printf '0x%x' "$((w))")" <<<"$own" && top=$((w))
        done
        [[ -n $top && $top -eq $1 ]]
    }
    check "start-up error box: above the splash" above_all "$box"
    xdotool windowactivate --sync "$box" key Return 2>/dev/null
    check "answering it ends the program" ended "$pid"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
rm -f "$nodrive"

echo "window-test: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
