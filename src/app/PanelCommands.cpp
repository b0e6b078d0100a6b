// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PanelCommands.h"

#include "app/FMainForm.h"

#include "toolkit/Application.h"

using namespace tk;

// Turns requests from outside the window into presses of the panel's own buttons, so they run the
// same OnClick handlers as a click. AnswerLaterStart sorts a request by kind and passes commands
// to RunPanelCommand. That checks the verb against the buttons' current modes and presses through
// here, where a disabled, hidden or unbound button is ignored.
void PressPanelButton(TControl* b) {
  if (b->Enabled() && b->Visible() && b->OnClick) b->OnClick(b);
}

bool RunPanelCommand(TMainForm& form, const std::string& verb) {
  const bool known = verb == "play-pause" || verb == "play" || verb == "pause" || verb == "stop" ||
                     verb == "next" || verb == "previous" || verb == "eject";
  // True means the verb is recognised, not that a button was pressed: "stop" on a disabled form
  // still returns true.
  if (!known || !form.Enabled()) return known;
  const TMyPlayButtonMode play = form.PlayButton->Mode();
  if (verb == "play-pause") PressPanelButton(form.PlayButton);
  if (verb == "play" && play == TMyPlayButtonMode::Play) PressPanelButton(form.PlayButton);
  if (verb == "pause" && play == TMyPlayButtonMode::Pause) PressPanelButton(form.PlayButton);
  if ((verb == "stop" || verb == "eject") && form.StopButton->Mode() == TMyStopButtonMode::Stop)
    PressPanelButton(form.StopButton);
  // The mode is read afresh: if the press above turned Stop into Eject, a single "eject" presses
  // twice.
  if (verb == "eject" && form.StopButton->Mode() == TMyStopButtonMode::Eject)
    PressPanelButton(form.StopButton);
  if (verb == "next") PressPanelButton(form.NextButton);
  if (verb == "previous") PressPanelButton(form.PrevButton);
  return true;
}

std::string AnswerLaterStart(TMainForm& form, const instance::Ask& ask) {
  // Only a raise uses the token; it waits for the next one otherwise.
  if (!ask.token.empty() && Application != nullptr) Application->SetActivationToken(ask.token);
  switch (ask.kind) {
    case instance::Ask::Kind::kComeForward:
      form.ComeForward();
      return {};
    case instance::Ask::Kind::kCommand:
      if (Application != nullptr) {
        Application->Guard([&] { RunPanelCommand(form, ask.command); });
      } else {
        RunPanelCommand(form, ask.command);
      }
      return {};
    case instance::Ask::Kind::kOpen:
      return form.AskToOpen(ask.targets);
  }
  return {};
}
