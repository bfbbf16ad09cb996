# shellcheck shell=bash
# The kernel of the test guests: Debian's own amd64 kernel, the one linux-image-amd64 depends
# on, taken apart with apt-get download and dpkg -x, never installed. Sourced by the scripts
# that boot a guest (tests/qemu/run-drive-tests.sh, tests/wine32/run-wine32-tests.sh).
#
#   prepare_guest_kernel CACHE SET ROOT_MODULE... [--param MODULE=ARGS]...
#
# Keeps, under CACHE/PACKAGE/, the package file, the kernel image (vmlinuz) and, for each named
# set of root modules, modules-SET/ with those modules and what they need, and a file
# load-order naming them in load order (file names, then any parameters). Sets
# guest_kernel_image and guest_modules_dir. Each part is made once per machine; the package
# is fetched once for every set.

prepare_guest_kernel() {
    local cache=$1 set=$2
    shift 2
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    local package
    package=$(apt-cache depends linux-image-amd64 2>/dev/null |
        awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
    if [[ -z "$package" ]]; then
        echo "guest-kernel: cannot tell which kernel linux-image-amd64 depends on" >&2
        return 1
    fi
    local dir="$cache/$package"
    mkdir -p "$dir"

    if [[ ! -f "$dir/package/ready" ]]; then
        rm -rf "$dir/package"
        mkdir -p "$dir/package"
        # Stale package lists name a kernel the mirror no longer has: refresh them once.
        if ! (cd "$dir/package" && apt-get download -q "$package") >"$dir/download.log" 2>&1; then
            apt-get update -qq
            if ! (cd "$dir/package" && apt-get download -q "$package") >"$dir/download.log" 2>&1; then
                cat "$dir/download.log" >&2
                echo "guest-kernel: apt-get download $package failed" >&2
                return 1
            fi
        fi
        touch "$dir/package/ready"
    fi
    local deb
    deb=$(ls "$dir"/package/*.deb)

    # What the set is: its roots and parameters, in the order given.
    local recipe="$*"
    local modules="$dir/modules-$set"
    if [[ ! -f "$dir/vmlinuz" || "$(cat "$modules/ready" 2>/dev/null)" != "$recipe" ]]; then
        local tree="$dir/tree"
        rm -rf "$tree" "$modules"
        dpkg -x "$deb" "$tree"
        cp "$tree"/boot/vmlinuz-* "$dir/vmlinuz"
        local module_dir
        module_dir=$(ls -d "$tree"/lib/modules/*/)
        mkdir -p "$modules"
        python3 "$here/module_order.py" "$module_dir" "$@" >"$modules/load-order.paths"
        local path rest
        while read -r path rest; do
            cp "$module_dir/$path" "$modules/"
        done <"$modules/load-order.paths"
        # The guest loads them by file name from one folder.
        sed 's|^[^ ]*/||' "$modules/load-order.paths" >"$modules/load-order"
        rm -rf "$tree" "$modules/load-order.paths"
        echo "$recipe" >"$modules/ready"
    fi
    # shellcheck disable=SC2034 # read by the script that sources this file
    guest_kernel_image="$dir/vmlinuz"
    # shellcheck disable=SC2034
    guest_modules_dir=$modules
}
