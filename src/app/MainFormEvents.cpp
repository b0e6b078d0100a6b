// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainFormEvents.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/FMainForm.h"
#include "app/PanelKeys.h"
#include "app/PanelReadout.h"

using namespace tk;

// Connects the events of the window, its buttons, timers, audio input, tray icon and menu to
// TMainForm's handlers, so that a click or tick travels from the control through a small closure
// into the form. The control pointers are used unchecked, so CreateMainFormLayout must have filled
// them first. The closures hold the form by reference or address, not a copy, so the form has to
// live as long as the events can fire. Several controls share one handler, which gets the sender
// passed on. The keys and the readout come last.
void BindMainFormEvents(TMainForm& form) {
  using std::placeholders::_1;
  using std::placeholders::_2;
  using std::placeholders::_3;
  using std::placeholders::_4;
  using std::placeholders::_5;
  form.OnCreate = [&form](TObject* s) { form.FormCreate(s); };
  // The action goes through by reference, so what FormClose writes to it reaches the code that
  // raised the event.
  form.OnClose = [&form](TObject* s, TCloseAction& a) { form.FormClose(s, a); };
  form.OnMouseDown = std::bind(&TMainForm::FormMouseDown, &form, _1, _2, _3, _4, _5);
  // A move carries no button, hence four placeholders here against five for press and release.
  form.OnMouseMove = std::bind(&TMainForm::FormMouseMove, &form, _1, _2, _3, _4);
  form.OnMouseUp = std::bind(&TMainForm::FormMouseUp, &form, _1, _2, _3, _4, _5);

  form.PowerButton1->OnClick = [&form](TObject* s) { form.PowerButtonClick(s); };
  form.minimizeButton1->OnClick = [&form](TObject* s) { form.ShowAndHideMenuClick(s); };
  form.ModeButton1->OnClick = [&form](TObject* s) { form.ModeButton1Click(s); };
  form.PlayButton->OnClick = [&form](TObject* s) { form.PlayButtonClick(s); };
  form.StopButton->OnClick = [&form](TObject* s) { form.StopButtonClick(s); };
  // Previous and next share one handler; the sender passed along is all that tells it which way to
  // go.
  form.PrevButton->OnClick = [&form](TObject* s) { form.PositionButtonClick(s); };
  form.NextButton->OnClick = [&form](TObject* s) { form.PositionButtonClick(s); };
  form.RepeatButton1->OnClick = [&form](TObject* s) { form.RepeatButton1Click(s); };
  form.SkipBackButton->OnClick = [&form](TObject* s) { form.SkipBackButtonClick(s); };
  form.SkipNextButton->OnClick = [&form](TObject* s) { form.SkipNextButtonClick(s); };
  // Press, release and click of both skip buttons end in the same TSeekHold, which needs all three
  // to tell a hold from a click.
  form.SkipBackButton->OnMouseDown =
      std::bind(&TMainForm::SkipBackButtonMouseDown, &form, _1, _2, _3, _4, _5);
  form.SkipNextButton->OnMouseDown =
      std::bind(&TMainForm::SkipNextButtonMouseDown, &form, _1, _2, _3, _4, _5);
  form.SkipBackButton->OnMouseUp =
      std::bind(&TMainForm::SkipBackButtonMouseUp, &form, _1, _2, _3, _4, _5);
  form.SkipNextButton->OnMouseUp =
      std::bind(&TMainForm::SkipNextButtonMouseUp, &form, _1, _2, _3, _4, _5);
  // Index 0, hidden at first, is bound too. The closure takes only the form, so the loop's pointer
  // may go out of scope.
  for (TTrackButton* b : form.TrackButton)
    b->OnClick = [&form](TObject* s) { form.TrackButton1Click(s); };
  // The 10 and 20 buttons share a handler as well; the layout gave them entry tens of 10 and 20.
  form.TrackButton10Plus->OnClick = [&form](TObject* s) { form.TrackButton20PlusClick(s); };
  form.TrackButton20Plus->OnClick = [&form](TObject* s) { form.TrackButton20PlusClick(s); };

  form.Timer->OnTimer = [&form](TObject* s) { form.TimerTimer(s); };
  form.SeekDisc->OnTimer = [&form](TObject* s) { form.SeekDiscTimer(s); };
  form.PreTrackTimer->OnTimer = [&form](TObject* s) { form.PreTrackTimerTimer(s); };

  // The size is passed by reference and the handler's result is returned, so the audio input sees
  // both answers.
  form.AudioIn->OnBufferFilled = [&form](void* buffer, std::int32_t& size) {
    return form.AudioInBufferFilled(buffer, size);
  };
  form.Volumebar->OnClick = [&form](TObject* s) { form.Volumebarclick(s); };
  form.Volumebar->OnMouseDown =
      std::bind(&TMainForm::VolumebarMouseDown, &form, _1, _2, _3, _4, _5);
  form.Volumebar->OnMouseUp = std::bind(&TMainForm::VolumebarMouseUp, &form, _1, _2, _3, _4, _5);
  form.Mychecker->OnTimer = [&form](TObject* s) { form.MycheckerTimer(s); };
  // QUORVANE_TRACE=title: every text the strip is given, on stderr, so the
  // whole-program tests can read what the dots show.
  if (const char* trace = std::getenv("QUORVANE_TRACE"); trace && std::strstr(trace, "title")) {
    // The search finds "title" anywhere in the variable, so a longer value that contains it turns
    // the trace on too.
    form.PaintBox1->OnTitleText = [](const std::string& text) {
      std::fprintf(stderr, "title: %s\n", text.c_str());
    };
  }

  form.TrayIcon1->OnClick = [&form](TObject* s) { form.ShowAndHideMenuClick(s); };
  form.ShowAndHideMenu->OnClick = [&form](TObject* s) { form.ShowAndHideMenuClick(s); };
  form.HintOn1->OnClick = [&form](TObject* s) { form.HintOn1Click(s); };
  form.LookUpNames1->OnClick = [&form](TObject* s) { form.LookUpNames1Click(s); };
  form.Shuffle1->OnClick = [&form](TObject* s) { form.Shuffle1Click(s); };
  form.ResumeDiscs1->OnClick = [&form](TObject* s) { form.ResumeDiscs1Click(s); };
  form.Notify1->OnClick = [&form](TObject* s) { form.Notify1Click(s); };
  form.LookUpAgain1->OnClick = [&form](TObject* s) { form.LookUpAgain1Click(s); };
  form.SubmitDisc1->OnClick = [&form](TObject* s) { form.SubmitDisc1Click(s); };
  form.About1->OnClick = [&form](TObject* s) { form.About1Click(s); };
  form.OpenImage1->OnClick = [&form](TObject* s) { form.OpenImage1Click(s); };
  form.PopupMenu1->OnPopup = [&form](TObject* s) { form.PopupMenu1Popup(s); };
  // Exit in the menu takes the same way out as the power button.
  form.Exit1->OnClick = [&form](TObject* s) { form.PowerButtonClick(s); };

  form.OnDropFiles = [&form](TObject* s, const std::vector<std::string>& p) {
    form.FormDropFiles(s, p);
  };
  BindPanelKeys(form);
  DescribePanelReadout(form);
}
