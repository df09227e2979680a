# bench/a11y-press.py — a screen reader's press of a button, through AT-SPI: finds the push button of
# that name in the running applications, says "ready", waits for a line on standard input, then
# presses it RUNS times, GAP seconds apart, and prints how long each press took to be answered.
# Run by bench/press; needs python3-pyatspi.
# Usage: a11y-press.py NAME RUNS GAP
import sys
import time

import pyatspi


def find_button(accessible, name, depth=0):
    if accessible is None or depth > 30:
        return None
    if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON and accessible.name == name:
        return accessible
    for i in range(accessible.childCount):
        found = find_button(accessible.getChildAtIndex(i), name, depth + 1)
        if found is not None:
            return found
    return None


def main():
    name, runs, gap = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    button = None
    for _ in range(50):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            button = find_button(app, name)
            if button is not None:
                break
        if button is not None:
            break
        time.sleep(0.2)
    if button is None:
        print("no button named %s" % name, flush=True)
        return 1
    action = button.queryAction()
    press = [i for i in range(action.nActions) if action.getName(i) == "Press"]
    if not press:
        print("the button %s has no Press action" % name, flush=True)
        return 1
    print("ready", flush=True)
    sys.stdin.readline()
    for run in range(runs):
        start = time.monotonic()
        error = ""
        try:
            action.doAction(press[0])
        except Exception as e:  # a call the bus gave up on: its time still counts
            error = " (%s)" % e
        print("press %.1f ms%s" % ((time.monotonic() - start) * 1000, error), flush=True)
        time.sleep(gap)
    return 0


sys.exit(main())
