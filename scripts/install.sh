#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and installs it with apt-get, which brings in
# the Qt libraries it needs: korvalend, korvalend-builder and korvalend-cli in /usr/bin, with
# their manual pages and the desktop entry. Remove it again with: apt-get remove korvalend
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(scripts/package.sh | tail -n 1)
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -qq --reinstall "$deb" >/dev/null
echo "install: $(korvalend-cli --version) installed from $deb"
