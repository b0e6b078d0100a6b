#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Finds texts handed to the screen without tk::Tr: string literals in the
arguments of the calls that show text (captions, hints, message boxes, the
title strip, accessible names, notices), outside a Tr(...) or TrNoop(...).
Names that stay the same in every language are listed in KEPT.

    untranslated.py SOURCES [FILE...]

With FILEs, only those are read (the check's own tests)."""
import os
import re
import sys

# The folders whose texts reach the screen; platform/ and the command-line
# tool speak to stderr, in English.
FOLDERS = ("app", "catalogue", "controls", "toolkit")
# The product's name and the application title the instance check looks for;
# "-" is a menu's separator.
KEPT = {"Quorvane CD Player", "Quorvane CD-Player", "Quorvane Cdplayer", "-", ""}
# Calls whose arguments are shown; for some, the argument at this index (from
# 0) is a component's name, not a text.
CALLS = {
    "SetCaption": None, "SetHint": None, "SetTitleText": None, "SetToolTip": None,
    "MessageBox": None, "ShowException": None, "item": 0, "Button": 1,
}
ASSIGNED = re.compile(r"\b(?:info\.Name|info\.Description|notice\.summary|notice\.body)\s*=")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
WRAPPED = re.compile(r'\bTr(?:Noop)?\s*\(\s*"(?:[^"\\]|\\.)*"\s*,\s*(?:"(?:[^"\\]|\\.)*"\s*)+\)')


def strip_comments(text):
    # Literals are kept whole, so a "//" inside one is no comment.
    out = re.sub(r'"(?:[^"\\\n]|\\.)*"|//[^\n]*|/\*.*?\*/',
                 lambda m: m.group(0) if m.group(0).startswith('"') else
                 re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return out


def arguments(text, start):
    """The top-level arguments of the call whose "(" is at `start`, and the
    index just past its ")"."""
    depth, args, begin, i = 0, [], start + 1, start
    while i < len(text):
        c = text[i]
        if c == '"':
            m = LITERAL.match(text, i)
            i = m.end() if m else i + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[begin:i])
                return args, i + 1
        elif c == "," and depth == 1:
            args.append(text[begin:i])
            begin = i + 1
        i += 1
    return args, len(text)


def statement_end(text, i):
    """The index of the ";" that ends the statement going on at `i`."""
    while i < len(text) and text[i] != ";":
        m = LITERAL.match(text, i) if text[i] == '"' else None
        i = m.end() if m else i + 1
    return i


def bare_texts(fragment):
    fragment = WRAPPED.sub("", fragment)
    return [m.group(1) for m in LITERAL.finditer(fragment)
            if m.group(1) not in KEPT and re.search(r"[A-Za-z]", re.sub(r"\\.", "", m.group(1)))]


def scan(path):
    text = strip_comments(open(path, encoding="utf-8").read())
    found = []
    for m in re.finditer(r"\b(" + "|".join(CALLS) + r")\b\s*(?:<[^<>()]*>)?\s*\(", text):
        skip = CALLS[m.group(1)]
        args, _ = arguments(text, m.end() - 1)
        for index, arg in enumerate(args):
            if index != skip:
                found += [(text.count("\n", 0, m.start()) + 1, t) for t in bare_texts(arg)]
    for m in ASSIGNED.finditer(text):
        end = statement_end(text, m.end())
        found += [(text.count("\n", 0, m.start()) + 1, t) for t in bare_texts(text[m.end():end])]
    return found


def main():
    if len(sys.argv) > 2:
        files = sys.argv[2:]
    else:
        files = [os.path.join(d, f) for folder in FOLDERS
                 for d, _, names in os.walk(os.path.join(sys.argv[1], folder))
                 for f in sorted(names) if f.endswith((".cpp", ".h"))]
    bad = [(path, line, t) for path in sorted(files) for line, t in scan(path)]
    for path, line, t in bad:
        print('FAIL: %s:%d: "%s" is shown without tk::Tr' % (path, line, t))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
