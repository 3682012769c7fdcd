#!/bin/sh
# Installs what the touch board needs from the system: device access rules for udev and the kernel modules
# of the virtual touch device. Run from its own folder, beside the files it installs.
#
#   Install driver.sh [--root DIR]
#
# With --root DIR (or DESTDIR=DIR) the files go below DIR and the running system is left alone; without it
# the files go to /etc and udev and the modules are reloaded, which needs root (asked for with pkexec).
set -eu

here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
root=${DESTDIR:-}

while [ $# -gt 0 ]; do
    case $1 in
        --root)
            [ $# -ge 2 ] || { echo "Install driver: --root needs a folder" >&2; exit 2; }
            root=$2
            shift 2
            ;;
        --root=*)
            root=${1#--root=}
            shift
            ;;
        *)
            echo "Install driver: unknown argument: $1" >&2
            exit 2
            ;;
    esac
done

rules=70-touchboard.rules
modules=touchboard-modules.conf
for f in "$rules" "$modules"; do
    [ -f "$here/$f" ] || { echo "Install driver: $here/$f is missing" >&2; exit 1; }
done

if [ -z "$root" ] && [ "$(id -u)" -ne 0 ]; then
    if command -v pkexec >/dev/null 2>&1; then
        exec pkexec /bin/sh "$here/$(basename -- "$0")"
    fi
    echo "Install driver: run as root to install into the system" >&2
    exit 1
fi

install -d -m 755 "$root/etc/udev/rules.d" "$root/etc/modules-load.d"
install -m 644 "$here/$rules" "$root/etc/udev/rules.d/$rules"
echo "Install driver: installed $rules in $root/etc/udev/rules.d"
install -m 644 "$here/$modules" "$root/etc/modules-load.d/$modules"
echo "Install driver: installed $modules in $root/etc/modules-load.d"

if [ -z "$root" ]; then
    modprobe uhid 2>/dev/null || true
    modprobe uinput 2>/dev/null || true
    echo "Install driver: loaded the uhid and uinput modules"
    if command -v udevadm >/dev/null 2>&1; then
        udevadm control --reload-rules || true
        udevadm trigger --subsystem-match=hidraw --subsystem-match=usb --subsystem-match=misc || true
        echo "Install driver: reloaded the udev rules"
    fi
fi
echo "Install driver: done"
