# shellcheck shell=bash
# The 32-bit Wine prefix, made in the test guest when the host keeps none for this Wine version
# (sourced by tests/wine32/guest-tests.sh, which has set WINEPREFIX, WINESERVER and wine):
#   make_prefix RESULTS   a new prefix in WINEPREFIX, in the guest's memory, set up as
#                         scripts/wine-session.sh sets up its own; its copies of Wine's modules
#                         made links (link_builtins.py), then packed as RESULTS/prefix.tar,
#                         which the host keeps in its cache. The Wine server has ended when it
#                         returns.
# Made in the same boot as the tests: a boot of its own would cost a guest start and a first
# Wine process more, and the 590 MB of module copies a write through 9p of minutes.

make_prefix() {
    local results=$1
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p
    # Outside any pipe: wineboot waits for the pipe's end otherwise.
    WINEARCH=win32 "$wine" wineboot -i >"$results/wineboot.log" 2>&1 || return 1
    # No window manager runs on the test display: Wine manages no window itself, and a program
    # that crashes ends instead of waiting in the debugger.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null ||
        return 1
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
        /t REG_SZ /d '' /f >/dev/null || return 1
    # The server writes the registry when it ends.
    "$WINESERVER" -k || true
    "$WINESERVER" -w || true
    python3 "$here/link_builtins.py" "$WINEPREFIX" /usr/lib/i386-linux-gnu/wine/i386-windows ||
        return 1
    tar -C "$(dirname "$WINEPREFIX")" -cf "$results/prefix.tar.part" "$(basename "$WINEPREFIX")" ||
        return 1
    mv "$results/prefix.tar.part" "$results/prefix.tar"
    echo "prefix: $(du -sm "$WINEPREFIX" | cut -f1) MB kept"
}
