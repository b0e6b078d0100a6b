#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running player over the accessibility bus, as a screen reader
does: finds its panel, its buttons by name, reads the time, presses Pause
and hears the button and the time change."""
import sys
import time

import pyatspi

PANEL = "Quorvane CD Player"


def fail(why):
    print("FAIL: " + why, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, timeout=30.0):
    """Polls `probe` until it returns something true; the bus and the
    player come up in their own time."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = probe()
        except Exception:  # the object may be gone or not yet there
            found = None
        if found:
            return found
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def panel():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.name == PANEL:
                return window
    return None


def window_named(prefix):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        for window in app or []:
            if window is not None and window.name.startswith(prefix):
                return window
    return None


def descendants(item):
    found = []
    for child in children(item):
        if child is not None:
            found.append(child)
            found.extend(descendants(child))
    return found


def children(window):
    return [window.getChildAtIndex(i) for i in range(window.childCount)]


def named(window, name):
    for child in children(window):
        if child.name == name:
            return child
    return None


def time_display(window):
    for child in children(window):
        if child.description == "Time":
            return child
    return None


def text_of(item):
    text = item.queryText()
    return text.getText(0, text.characterCount)


def main():
    window = wait_for("the panel on the bus", panel)
    # Demo disc: playing by itself, so the play button reads Pause.
    wait_for("the Pause button", lambda: named(window, "Pause"))
    items = children(window)
    names = [c.name for c in items]
    print("panel:", names)
    for wanted in ("Power", "Minimize", "Track 1", "Track 9", "Tracks 10 to 19",
                   "Set disc Name", "Prev Track", "Seek Backward", "Seek Forward",
                   "Next Track", "Stop"):
        if wanted not in names:
            fail("no %r among %r" % (wanted, names))
    # Reading order: power first, the transport last.
    if names[0] != "Power" or names[-1] != "Stop":
        fail("not in the panel's order: %r" % names)

    play = named(window, "Pause")
    if play.getRoleName() != "push button":
        fail("the play button is a %s" % play.getRoleName())
    states = play.getState()
    if not states.contains(pyatspi.STATE_ENABLED) or not states.contains(pyatspi.STATE_SHOWING):
        fail("the play button is not enabled and showing")
    box = play.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if (box.width, box.height) != (18, 18):
        fail("the play button is %dx%d" % (box.width, box.height))
    # The repeat button latches: pressed, it is called Repeat and checked.
    repeat = named(window, "Non Repeat")
    if repeat is None or repeat.getState().contains(pyatspi.STATE_CHECKED):
        fail("no unchecked Non Repeat button")
    repeat.queryAction().doAction(0)
    wait_for("Repeat, checked", lambda: named(window, "Repeat") is not None
             and named(window, "Repeat").getState().contains(pyatspi.STATE_CHECKED))
    # Without a sound card the bar has no mixer and says so.
    volume = named(window, "Volume Control") or named(window, "No Volume Control")
    if volume is None:
        fail("no volume bar among %r" % names)
    value = volume.queryValue()
    if volume.getRoleName() != "slider" or value.maximumValue != 8:
        fail("the volume bar is a %s up to %s" % (volume.getRoleName(), value.maximumValue))

    # The time, as text, moves while the disc plays.
    clock = wait_for("the time display", lambda: time_display(window))
    first = text_of(clock)
    if not first.startswith("Track 1, 0:"):
        fail("the time reads %r" % first)
    wait_for("the time to move", lambda: text_of(clock) != first)
    print("time:", first, "then", text_of(clock))

    # Press Pause through the action interface: it pauses, and the button is
    # called Play at once.
    action = play.queryAction()
    names_of_actions = [action.getName(i) for i in range(action.nActions)]
    if names_of_actions != ["Press"]:
        fail("the play button's actions are %r" % names_of_actions)
    action.doAction(0)
    wait_for("the button to read Play", lambda: named(window, "Play"))
    wait_for("the time to say paused", lambda: text_of(clock).endswith(", paused"))
    paused = text_of(clock)
    time.sleep(1.5)  # paused, the time stands still
    if text_of(clock) != paused:
        fail("the time moved while paused: %r, %r" % (paused, text_of(clock)))
    print("paused:", paused)

    # While paused a track button only goes to its track; Play plays it.
    named(window, "Track 3").queryAction().doAction(0)
    wait_for("track 3, paused", lambda: text_of(clock) == "Track 3, 0:00, paused")
    named(window, "Play").queryAction().doAction(0)
    wait_for("track 3 to play", lambda: named(window, "Pause") is not None
             and text_of(clock).startswith("Track 3, 0:0") and "paused" not in text_of(clock))
    print("track 3:", text_of(clock))

    # The naming dialog: its fields named by their labels, the tracks read
    # as "Track n, name"; Cancel closes it.
    named(window, "Set disc Name").queryAction().doAction(0)
    dialog = wait_for("the naming dialog", lambda: window_named("Disc No. "))
    inside = wait_for("the dialog's contents", lambda: descendants(dialog))
    fields = sorted(c.name for c in inside if c.getRoleName() == "text")
    if fields != ["Album Name", "Artist Name"]:
        fail("the dialog's fields are %r" % fields)
    tracks = [c.name for c in inside if c.getRoleName() == "list item"]
    if not tracks or not tracks[0].startswith("Track 1, "):
        fail("the dialog's tracks read %r" % tracks)
    print("dialog:", fields, tracks[:3])
    cancel = [c for c in inside if c.getRoleName() == "push button" and c.name == "Cancel"]
    if not cancel:
        fail("no Cancel button in the dialog")
    cancel[0].queryAction().doAction(0)
    wait_for("the dialog to close", lambda: window_named("Disc No. ") is None)


if __name__ == "__main__":
    main()
