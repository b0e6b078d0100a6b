// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PanelReadout.h"

#include <algorithm>

#include "app/FMainForm.h"
#include "platform/cdaudio/Mci.h"
#include "toolkit/Translate.h"

using namespace tk;

// Words the display as one sentence, taking track and time from the digit controls rather than
// from the device, so it matches what is shown. The panel's accessibility handler builds the text
// afresh on each request and keeps no copy.
std::string TimeReadoutText(const TMainForm& form) {
  const std::uint32_t mode = form.FPlayerMode;
  if (mode == cdaudio::MCI_MODE_NOT_READY || mode == cdaudio::MCI_MODE_OPEN)
    return Tr("TPanelReadout", "No disc");
  const int minutes = form.HMin->Value() * 10 + form.LMin->Value();
  const int seconds = form.HSec->Value() * 10 + form.LSec->Value();
  const std::string time =
      std::to_string(minutes) + ":" + char('0' + seconds / 10) + char('0' + seconds % 10);
  std::string text;
  if (form.PreTrackTimer->Enabled() && form.FTrackTens > 0) {
    // The range stops at the disc's last track: tens of 10 on a disc of 14 gives 10 to 14. The
    // outer max keeps it from running backwards: 20 on that disc gives 20 to 20.
    const int last =
        std::max<int>(form.FTrackTens, std::min(form.FTrackTens + 9, int(form.FTrackCount)));
    text = Args(Tr("TPanelReadout", "Choosing track %1 to %2, %3"),
                {std::to_string(form.FTrackTens), std::to_string(last), time});
  } else {
    const int track = form.HTrack->Value() * 10 + form.LTrack->Value();
    text = Args(Tr("TPanelReadout", "Track %1, %2"), {std::to_string(track), time});
  }
  if (mode == cdaudio::MCI_MODE_PAUSE) text += Tr("TPanelReadout", ", paused");
  if (mode == cdaudio::MCI_MODE_STOP) text += Tr("TPanelReadout", ", stopped");
  return text;
}

void DescribePanelReadout(TMainForm& form) {
  // The handler holds the form by reference, so the form must outlive it.
  form.Panel2->OnAccessibleInfo = [&form](const TControl*, TAccessibleInfo& info) {
    info.Role = TAccessibleRole::arStaticText;
    info.Name = TimeReadoutText(form);
    info.Description = Tr("TPanelReadout", "Time");
  };
}
