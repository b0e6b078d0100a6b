// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TMainForm;

// The keyboard while the front panel has it. Each key works its button
// through the button's own events, as the mouse would, and only while that
// button is enabled and visible; a key for a disabled or hidden button does
// nothing.
//
//   Space        play / pause
//   S            stop, while the stop button shows stop
//   E            eject or load, while the stop button shows eject or inject
//   Left, Right  previous, next track
//   Shift+Left, Shift+Right
//                one seek step back, forward: the press is the button's press
//                (one step), each repeat of the held key one more step, and
//                the release the button's release, where the device seeks
//   1 to 9       the track buttons
//   R            repeat
//   N            the disc's names (the "Set disc Name" button)
//   M            hide to the notification area
//
// A key held down presses its button once; only the seek keys go on
// stepping. With Ctrl or Alt held a key is left to the desktop.
void BindPanelKeys(TMainForm& form);
