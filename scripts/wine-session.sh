# Sourced by the scripts that run Windows programs: a display and a Wine of their own.
#   start_wine_session WORK   Xvfb, a throwaway prefix in WORK/prefix, one Wine server kept alive
#                             for the whole run; sets $wine to the 64-bit loader
#   stop_wine_session         ends the server and the display

wine_xvfb_pid=

start_wine_session() {
    local work=$1
    # The 64-bit loader directly, no installer dialogs, no debug output.
    export WINEPREFIX=$work/prefix WINESERVER=/usr/lib/wine/wineserver64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    wine=/usr/lib/wine/wine64
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    wine_xvfb_pid=$!
    for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p
    # Outside any pipe: wineboot waits for the pipe's end otherwise.
    "$wine" wineboot -i >"$work/wineboot.log" 2>&1
    # No window manager runs on this display: Wine manages no window itself (else it waits for
    # one at every show and hide of a window), and a program that crashes ends instead of
    # waiting in the debugger.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
        /t REG_SZ /d '' /f >/dev/null 2>&1
}

stop_wine_session() {
    [[ -n "${WINEPREFIX:-}" && -d "$WINEPREFIX" ]] && "$WINESERVER" -k 2>/dev/null || true
    [[ -n "$wine_xvfb_pid" ]] && kill "$wine_xvfb_pid" 2>/dev/null || true
}
