#!/usr/bin/env bash
# Photographs the forms of the Windows program Korvalend.exe in real windows: the x86_64 build
# runs under Wine 64-bit on an Xvfb display with the built-in CD-R demo drive, and ImageMagick's
# import takes each form off the screen into docs/screenshots/windows-*.png (the splash, the main
# window with a report, the about dialog, the builder and a message). The program's hidden option
# --screenshot FOLDER shows the forms one after the other; for each it writes NAME.ready with
# the form's place on the screen and waits until the picture is taken and the file removed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-session.sh

scripts/install-windows-deps.sh test
scripts/apt-install.sh imagemagick
scripts/build-windows.sh --arch x86_64 >/dev/null
exe=$PWD/dist/windows/x86_64/Korvalend.exe

work=$(mktemp -d /tmp/korvalend-shots-XXXXXX)
cleanup() {
    stop_wine_session
    rm -rf "$work"
}
trap cleanup EXIT
start_wine_session "$work"

mkdir -p docs/screenshots "$work/shots"
"$wine" "$exe" --demo cd-r --screenshot "$work/shots" >"$work/program.log" 2>&1 &
program=$!
taken=0
while kill -0 "$program" 2>/dev/null; do
    for ready in "$work"/shots/*.ready; do
        [[ -f "$ready" ]] || continue
        read -r left top width height <"$ready"
        name=$(basename "$ready" .ready)
        import -window root -crop "${width}x${height}+${left}+${top}" +repage \
            "docs/screenshots/$name.png"
        rm -f "$ready"
        taken=$((taken + 1))
    done
    sleep 0.1
done
wait "$program" || { cat "$work/program.log"; exit 1; }
echo "screenshots-windows: $taken pictures"
ls -l docs/screenshots/windows-*.png
