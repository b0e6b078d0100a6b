#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The scan for texts outside translation on a unit of known faults: it names
# exactly the bare texts, and passes over translated ones, component names,
# the product's name, comments and a ";" inside a text.
set -euo pipefail
HERE=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/Unit.cpp" <<'UNIT'
void TUnit::Build() {
  Label1->SetCaption("Artist Name");
  Label2->SetCaption(tk::Tr("TUnit", "Album Name"));
  auto* play = Button<TPlayButton>(form, "PlayButton", 256, 48, "Play");
  auto* stop = Button<TStopButton>(form, "StopButton", 328, 48, Tr("TUnit", "Stop"));
  c.About1 = item("About1", "&About");
  c.N1 = item("N1", "-");
  info.Description = "Shows the buttons; then press one";
  info.Name = Args(Tr("TUnit", "Tracks %1 to %2; next"), {a, b});
  MessageBox(this, Tr("TUnit", "Drive %1: cannot be opened.") + "\r" + why, kBoxCaption, 0);
  MessageBox(this, "The folder " + name + " is empty.", "Quorvane CD Player", 0);
  SetHint(Tr("TUnit", "Fine"));  // SetHint("in a comment")
  /* SetTitleText("in a block comment"); */
  SetTitleText(IsAway() ? Tr("TUnit", "Show") : "Hide");
  form.SetCaption("Quorvane CD Player");
}
UNIT
expected="FAIL: $work/Unit.cpp:2: \"Artist Name\" is shown without tk::Tr
FAIL: $work/Unit.cpp:4: \"Play\" is shown without tk::Tr
FAIL: $work/Unit.cpp:6: \"&About\" is shown without tk::Tr
FAIL: $work/Unit.cpp:11: \"The folder \" is shown without tk::Tr
FAIL: $work/Unit.cpp:11: \" is empty.\" is shown without tk::Tr
FAIL: $work/Unit.cpp:14: \"Hide\" is shown without tk::Tr
FAIL: $work/Unit.cpp:8: \"Shows the buttons; then press one\" is shown without tk::Tr"
status=0
found=$(python3 "$HERE/untranslated.py" "$work" "$work/Unit.cpp") || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: the scan ended with $status, not 1"; exit 1; }
diff <(echo "$expected") <(echo "$found") || { echo "FAIL: the scan found other texts than these"; exit 1; }
# A unit with every text translated passes.
printf '%s\n' 'void F() { SetHint(tk::Tr("F", "Fine")); }' >"$work/Clean.cpp"
python3 "$HERE/untranslated.py" "$work" "$work/Clean.cpp" || { echo "FAIL: a clean unit failed"; exit 1; }
echo "scan ok"
