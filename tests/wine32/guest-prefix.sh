#!/usr/bin/env bash
# The batch of the guest boot that makes the 32-bit Wine prefix (tests/wine32/guest-init.sh runs
# it): a new prefix in the guest's memory, set up as scripts/wine-session.sh sets up its own, and
# packed into the results folder as prefix.tar, which the host keeps in its cache.
set -euo pipefail
results=$KORVALEND_RESULTS
exec > >(tee "$results/batch.log") 2>&1
start=$SECONDS

export WINEPREFIX=/tmp/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINESERVER=/usr/lib/wine/wineserver32
wine=/usr/lib/wine/wine
mkdir -p "$WINEPREFIX"
"$WINESERVER" -p
# Outside any pipe: wineboot waits for the pipe's end otherwise.
"$wine" wineboot -i >"$results/wineboot.log" 2>&1
# No window manager runs on the test display: Wine manages no window itself, and a program that
# crashes ends instead of waiting in the debugger.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
"$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
    /t REG_SZ /d '' /f >/dev/null
# The server writes the registry when it ends.
"$WINESERVER" -k || true
"$WINESERVER" -w || true
echo "prefix made in $((SECONDS - start)) s, $(du -sm "$WINEPREFIX" | cut -f1) MB"
tar -C /tmp -cf "$results/prefix.tar.part" prefix
mv "$results/prefix.tar.part" "$results/prefix.tar"
echo "prefix packed in $((SECONDS - start)) s"
