#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running player's naming dialog over the accessibility bus in
the language it was started in: opens it with the panel's button of the
given name, then checks its title, its fields, its buttons and its first
track's reading, and closes it with its cancel button.

    languages_reader.py SET_NAME TITLE_START TITLE_END ARTIST ALBUM OKEY CANCEL TRACK"""
import sys

import atspi_reader as reader


def main():
    set_name, title_start, title_end, artist, album, okey, cancel, track = sys.argv[1:9]
    window = reader.wait_for("the panel on the bus", reader.panel)
    button = reader.wait_for("the %r button" % set_name, lambda: reader.named(window, set_name))
    print("panel:", [c.name for c in reader.children(window)])
    button.queryAction().doAction(0)
    dialog = reader.wait_for("the naming dialog", lambda: reader.window_named(title_start))
    if not dialog.name.endswith(title_end):
        reader.fail("the dialog is called %r" % dialog.name)
    inside = reader.wait_for("the dialog's contents", lambda: reader.descendants(dialog))
    fields = sorted(c.name for c in inside if c.getRoleName() == "text")
    if fields != sorted([artist, album]):
        reader.fail("the dialog's fields are %r" % fields)
    buttons = sorted(c.name for c in inside if c.getRoleName() == "push button")
    if buttons != sorted([okey, cancel]):
        reader.fail("the dialog's buttons are %r" % buttons)
    tracks = [c.name for c in inside if c.getRoleName() == "list item"]
    if not tracks or not tracks[0].startswith(track):
        reader.fail("the dialog's tracks read %r" % tracks[:3])
    print("dialog:", dialog.name, fields, buttons, tracks[:2])
    [c for c in inside if c.getRoleName() == "push button" and c.name == cancel][0] \
        .queryAction().doAction(0)
    reader.wait_for("the dialog to close", lambda: reader.window_named(title_start) is None)


if __name__ == "__main__":
    main()
