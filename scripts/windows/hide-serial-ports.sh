#!/bin/bash
# Runs a command with the machine's serial devices hidden: in a mount namespace of its own, every
# /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* is /dev/null. Wine maps each such device to a COM port, and
# a Kolvane window lists every COM port and opens each one it lists to see whether it is busy; no Wine
# program run here may open a real port. As root a mount namespace is enough; otherwise it comes with
# a user namespace where the caller is root, which the kernel must allow to unprivileged users.
# Usage: hide-serial-ports.sh COMMAND [ARGUMENT...]; nested calls run the command as it is.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: hide-serial-ports.sh COMMAND [ARGUMENT...]" >&2; exit 2; }

case "${KOLVANE_SERIAL_HIDDEN:-}" in
yes) exec "$@" ;;
mounting)
    for dev in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM*; do
        [ -e "$dev" ] || continue
        mount --bind /dev/null "$dev" || { echo "hide-serial-ports.sh: cannot hide $dev" >&2; exit 1; }
    done
    KOLVANE_SERIAL_HIDDEN=yes exec "$@"
    ;;
esac

if [ "$(id -u)" -eq 0 ]; then
    namespace=(unshare --mount)
else
    namespace=(unshare --user --map-root-user --mount)
fi
if ! "${namespace[@]}" true 2>/dev/null; then
    echo "hide-serial-ports.sh: '${namespace[*]}' failed: without a mount namespace of its own (for a user" \
        "other than root, unprivileged user namespaces: sysctl kernel.unprivileged_userns_clone=1 or" \
        "user.max_user_namespaces > 0) the serial ports cannot be hidden from Wine; not running $1" >&2
    exit 1
fi
KOLVANE_SERIAL_HIDDEN=mounting exec "${namespace[@]}" bash "$0" "$@"
