#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing (as root, or with sudo), after
# refreshing the package lists once; nothing happens when all are there. Every script that
# needs packages installs them through this one.
#   scripts/apt-install.sh [--quiet] PACKAGE...
set -euo pipefail

quiet=false
if [[ "${1:-}" == "--quiet" ]]; then
    quiet=true
    shift
fi

missing=()
for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then
        sudo_cmd=(sudo)
    else
        echo "apt-install: missing packages ${missing[*]}; run this as root" >&2
        exit 1
    fi
fi
$quiet || echo "apt-install: installing ${missing[*]}" >&2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo_cmd[@]}" apt-get update -qq &&
       "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
       >"$log" 2>&1; then
    cat "$log" >&2
    echo "apt-install: installing ${missing[*]} failed" >&2
    exit 1
fi
