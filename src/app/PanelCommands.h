// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/instance/Request.h"

class TMainForm;
namespace tk {
class TControl;
}

// Presses one of the panel's buttons as a click would, only where it is
// enabled and shown.
void PressPanelButton(tk::TControl* button);

// The commands that reach the panel from outside (a later start's
// --play-pause, --next..., the desktop's media controls), each a press of
// the panel's own button, and only where the panel would let it be pressed:
// a disabled or hidden button, or a panel disabled while a dialog is open,
// makes the command do nothing.
//   "play-pause", "play" (only from a stop or a pause), "pause" (only while
//   playing), "stop" (only a stop: the same button ejects a stopped disc),
//   "next", "previous", "eject" (stops first; nothing with the tray out).
// False for a verb that is none of these.
bool RunPanelCommand(TMainForm& form, const std::string& verb);

// A later start's request, checked by the instance guard for its form: the
// panel comes forward (with the launcher's activation token, if one came),
// a command is pressed, discs are opened as a drop (TMainForm::AskToOpen).
// Returns the refusal sent back, "" when the request is taken.
std::string AnswerLaterStart(TMainForm& form, const instance::Ask& ask);
