"""Walks the wizard's accessibility tree over AT-SPI as a screen reader does.

Started by accessibility-test.sh with the wizard already running on a
recording given on its command line. Every control shown has a name; a
target is chosen with the radio button's toggle action (as a screen reader
chooses it) and Next becomes enabled; the trimming sliders say their value
in seconds and the level slider in decibels.
"""

import sys
import time

import pyatspi

CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_SLIDER, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_LIST, pyatspi.ROLE_PROGRESS_BAR,
}
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


def wait_for(what, find, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.2)
    print("FAIL: no " + what, file=sys.stderr)
    sys.exit(1)


def has(node, state):
    return node.getState().contains(state)


def shown(node):
    """The descendants of node that are on screen, depth first."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None or not has(child, pyatspi.STATE_SHOWING):
            continue
        yield child
        yield from shown(child)


def control(frame, role, name_start):
    for node in shown(frame):
        if node.getRole() == role and node.name.startswith(name_start):
            return node
    return None


def do(node, action_name):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action_name:
            actions.doAction(i)
            return
    check(False, "%s %r has no action %s" % (node.getRoleName(), node.name, action_name))


def every_control_named(frame, page):
    for node in shown(frame):
        if node.getRole() in CONTROLS:
            check(node.name.strip() != "", "%s: a %s without a name" % (page, node.getRoleName()))


def find_frame():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "Sonaris":
            continue
        for j in range(app.childCount):
            frame = app.getChildAtIndex(j)
            if frame is not None and frame.name == "Sonaris":
                return frame
    return None


frame = wait_for("window of the wizard", find_frame)
moh = wait_for("MOH button", lambda: control(frame, pyatspi.ROLE_RADIO_BUTTON, "MOH"))
# The step's title comes first, as it reads on the screen.
first = next(node for node in shown(frame) if node.getRole() == pyatspi.ROLE_LABEL)
check(first.name == "Step 1: Choose the target", "the first text read is %r, not the step's title" % first.name)
every_control_named(frame, "target page")
next_button = control(frame, pyatspi.ROLE_PUSH_BUTTON, "Next")
check(not has(next_button, pyatspi.STATE_SENSITIVE), "Next is enabled before a target is chosen")

# A screen reader's toggle acts as a click: the target is chosen.
do(moh, "Toggle")
wait_for("Next enabled after the toggle action", lambda: has(next_button, pyatspi.STATE_SENSITIVE))
check(has(moh, pyatspi.STATE_CHECKED), "the MOH button is not checked after its toggle action")
print("target page: every control named; the toggle action enables Next")

# The recording of the command line is the one source.
do(next_button, "Press")
browse = wait_for("folder button of the source",
                  lambda: control(frame, pyatspi.ROLE_PUSH_BUTTON, "Source"))
every_control_named(frame, "sources page")
check(browse.description == "Opens a file chooser",
      "the folder button says %r of what it does" % browse.description)
check(any(n.name == "File accepted" for n in shown(frame)), "no mark says the source is accepted")
print("sources page: every control named; the folder button and the mark say what they are")

do(next_button, "Press")
begin = wait_for("begin slider", lambda: control(frame, pyatspi.ROLE_SLIDER, "Start"), timeout=40)
end = control(frame, pyatspi.ROLE_SLIDER, "End")
every_control_named(frame, "trimming page")
check(end is not None and end.queryValue().currentValue == 6, "the end slider is not at 6 seconds")
check(begin.description.startswith("0 s"), "the start slider says %r" % begin.description)
check(end is not None and end.description.startswith("6 s"), "the end slider says %r" % end.description)
print("trimming page: every control named; the sliders say their seconds")

do(next_button, "Press")
level = wait_for("level slider", lambda: control(frame, pyatspi.ROLE_SLIDER, "Level of the source"))
every_control_named(frame, "levels page")
value = level.queryValue()
check(value.currentValue == -14, "the level slider's value is %s, not -14 (dB)" % value.currentValue)
check((value.minimumValue, value.maximumValue) == (-28, -8),
      "the level's range is %s to %s, not -28 to -8 (dB)" % (value.minimumValue, value.maximumValue))
check(level.description.startswith("- 14 dB"), "the level slider says %r" % level.description)
print("levels page: every control named; the level slider says -14 dB")

sys.exit(1 if failures else 0)
