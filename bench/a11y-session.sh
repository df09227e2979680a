#!/bin/bash
# Runs a command with the desktop's accessibility stack up, as a screen reader user has it: a private
# session bus, the accessibility bus and its registry, and with --listener a client that says a screen
# reader is on, subscribes to text and caret events as one does, counts them and says so at the end.
#
# Usage: bench/a11y-session.sh [--listener [--reader]] COMMAND...
#   e.g. DISPLAY=:1 bench/a11y-session.sh --listener build/bench/receive --accessible --no-reference 5
#   --reader: the listener also reads, at each text event, the whole text of the object it came from,
#   as a screen reader that shows a text field's content does, and says how long the longest read took.
# Needs the Debian packages dbus, at-spi2-core and, for --listener, python3-pyatspi (apt-get install
# dbus at-spi2-core python3-pyatspi).
#
# Qt 5.15's bridge, when it finds the accessibility bus already there as it starts, now and then sets
# itself up before its connection to that bus is up, and then sends nothing for the whole run. So with
# --listener the command starts first and the bus a second later, as when a screen reader is turned on
# while the program runs; a run that still brought the listener no event is run again, up to 5 times.
set -euo pipefail

if [ -z "${KOLVANE_A11Y_SESSION:-}" ]; then
    if [ "${1:-}" != "--listener" ]; then
        exec dbus-run-session -- env KOLVANE_A11Y_SESSION=1 bash "$0" "$@"
    fi
    out=$(mktemp)
    trap 'rm -f "$out"' EXIT
    for attempt in 1 2 3 4 5; do
        status=0
        dbus-run-session -- env KOLVANE_A11Y_SESSION=1 bash "$0" "$@" >"$out" 2>&1 || status=$?
        if ! grep -q '^screen-reader listener: events: none' "$out"; then
            grep -v -e 'Failed to set fd limit' -e 'org.a11y.atspi.Registry' -e 'XDG_RUNTIME_DIR' "$out" || true
            exit $status
        fi
        echo "attempt $attempt: the program's accessibility bridge never reached the listener; again" >&2
    done
    cat "$out"
    exit 1
fi

start_bus() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    for _ in $(seq 50); do
        busctl --user status org.a11y.Bus >/dev/null 2>&1 && break
        sleep 0.1
    done
    busctl --user call org.a11y.Bus /org/a11y/bus org.a11y.Bus GetAddress >/dev/null
}

start_listener() {
    busctl --user set-property org.a11y.Bus /org/a11y/bus org.a11y.Status ScreenReaderEnabled b true
    ready=$(mktemp)
    # The system's Python, which has the Debian bindings.
    /usr/bin/python3 - "$ready" "$reader" <<'PYTHON' &
import signal
import sys
import time

import pyatspi
from gi.repository import GLib

counts = {}
inserted = [0]
reads = {"count": 0, "failed": 0, "worst": 0.0}


def on_event(event):
    counts[event.type] = counts.get(event.type, 0) + 1
    if event.type.startswith("object:text-changed:insert"):
        inserted[0] += len(event.any_data or "")
    if sys.argv[2] == "1" and event.type.startswith("object:text-changed"):
        start = time.monotonic()
        try:
            event.source.queryText().getText(0, -1)
            reads["count"] += 1
        except Exception:
            reads["failed"] += 1
        reads["worst"] = max(reads["worst"], time.monotonic() - start)


def stop():
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


pyatspi.Registry.registerEventListener(on_event, "object:text-changed", "object:text-caret-moved")
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
open(sys.argv[1], "w").write("ready")
pyatspi.Registry.start()
summary = ", ".join("%s %d" % item for item in sorted(counts.items())) or "none"
print("screen-reader listener: events: %s; inserted characters %d" % (summary, inserted[0]), flush=True)
if sys.argv[2] == "1":
    print("screen-reader listener: whole-text reads %d, failed %d, longest %.1f ms"
          % (reads["count"], reads["failed"], reads["worst"] * 1000), flush=True)
PYTHON
    counter=$!
    for _ in $(seq 100); do
        [ -s "$ready" ] && break
        sleep 0.1
    done
    rm -f "$ready"
}

status=0
reader=0
if [ "${1:-}" = "--listener" ]; then
    shift
    if [ "${1:-}" = "--reader" ]; then
        reader=1
        shift
    fi
    "$@" &
    command=$!
    sleep 1
    start_bus
    start_listener
    wait $command || status=$?
    sleep 1 # events still on the bus reach the listener
    kill -TERM "$counter"
    wait "$counter" || true
else
    start_bus
    "$@" || status=$?
fi
kill "$launcher" 2>/dev/null || true
exit $status
