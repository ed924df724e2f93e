#!/usr/bin/env python3
# Answers the GNOME portal's screen-share dialog as a user would, through the accessibility bus: every
# monitor chosen, "Remember this selection" ticked, Share pressed. Exit status 0 once pressed, 1 when no
# dialog came within the seconds given (default 30).
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node, out):
    out.append(node)
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, out)
    return out


def dialog():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        try:
            for node in walk(app, []):
                if node.get_role_name() == "frame" and node.get_name() == "Screen Share":
                    return node
        except gi.repository.GLib.Error:
            pass  # an application that went away while it was read
    return None


def press(node):
    node.get_action_iface().do_action(0)


deadline = time.time() + float(sys.argv[1] if len(sys.argv) > 1 else 30)
frame = dialog()
while frame is None and time.time() < deadline:
    time.sleep(0.3)
    frame = dialog()
if frame is None:
    print("no screen-share dialog came")
    sys.exit(1)
nodes = walk(frame, [])
for monitors in [n for n in nodes if n.get_role_name() == "list"]:
    choice = monitors.get_selection_iface()
    if choice is not None:
        choice.select_all()
for box in [n for n in nodes if n.get_role_name() == "check box"]:
    if not box.get_state_set().contains(Atspi.StateType.CHECKED):
        press(box)
share = [n for n in nodes if n.get_role_name() == "push button" and "Share" in n.get_name()]
if not share:
    print("the dialog has no Share button")
    sys.exit(1)
press(share[0])
print("shared")
