// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TrackEntry.h"

#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

namespace {
constexpr std::uint8_t kEntryTicks = 15;  // the 16th tick ends a two-press entry
}  // namespace

namespace {
void NumberOneToNine(TTrackButton* const (&buttons)[10], int base) {
  for (int i = 1; i <= 9; ++i)
    buttons[i]->SetNumber(std::uint8_t(base + i));
}
}  // namespace

TTrackEntry::TTrackEntry(const TTrackEntryPanel& panel)
    : TrackButton(panel.layout->TrackButton),
      TrackButton10Plus(panel.layout->TrackButton10Plus),
      TrackButton20Plus(panel.layout->TrackButton20Plus),
      PreTrackTimer(panel.layout->PreTrackTimer),
      HTrack(panel.layout->HTrack),
      LTrack(panel.layout->LTrack),
      FTrack(*panel.FTrack),
      FTrackCount(*panel.FTrackCount),
      FPosition(*panel.FPosition),
      FTrackTens(*panel.FTrackTens),
      FEntryTicks(*panel.FEntryTicks),
      ShowTrackButtons(panel.ShowTrackButtons),
      SelectTrack(panel.SelectTrack) {}

void TTrackEntry::TrackButton1Click(TObject* Sender) {
  // Which button fired decides, not the number it shows.
  std::uint8_t chosen = FTrack;
  for (int i = 0; i <= 9; ++i)
    if (Sender == TrackButton[i]) chosen = std::uint8_t(i);
  if (PreTrackTimer->Enabled()) {
    chosen = std::uint8_t(chosen + FTrackTens);
    PreTrackTimer->SetEnabled(false);
    LTrack->SetColor(clBtnHighlight);
    TrackButton[0]->SetVisible(false);
    NumberOneToNine(TrackButton, 0);
  }
  // Only a track the disc has is chosen; anything else leaves the player as
  // it was, with the plain buttons and its own track number.
  if (chosen < 1 || chosen > FTrackCount) {
    HTrack->SetValue(FTrack / 10);
    LTrack->SetValue(FTrack % 10);
    ShowTrackButtons();
    return;
  }
  FTrack = chosen;
  SelectTrack();
}

void TTrackEntry::TrackButton20PlusClick(TObject* Sender) {
  if (Sender == TrackButton10Plus && FTrackCount == 10) {
    FTrack = 10;
    SelectTrack();  // and the entry starts as well
  }
  FEntryTicks = 0;
  const std::uint8_t tens = Sender == TrackButton10Plus ? 10 : 20;
  FTrackTens = tens;
  const int above = FTrackCount - tens;
  TrackButton10Plus->SetVisible(false);
  TrackButton20Plus->SetVisible(false);
  PreTrackTimer->SetEnabled(true);
  HTrack->SetValue(tens / 10);
  LTrack->SetValue(0);
  TrackButton[0]->SetVisible(true);
  TrackButton[0]->SetNumber(tens);
  NumberOneToNine(TrackButton, tens);
  for (int i = 1; i <= 9; ++i)
    TrackButton[i]->SetVisible(i <= above);
}

void TTrackEntry::EndEntry() {
  FTrackTens = 0;
  LTrack->SetColor(clBtnHighlight);
  TrackButton[0]->SetVisible(false);
  NumberOneToNine(TrackButton, 0);
  PreTrackTimer->SetEnabled(false);
}

void TTrackEntry::PreTrackTimerTimer(TObject*) {
  if (FEntryTicks != kEntryTicks) {
    ++FEntryTicks;
    LTrack->SetColor(LTrack->color() == clBlack ? clBtnHighlight : clBlack);
    return;
  }
  // Eight seconds without a second press: back to the plain buttons.
  EndEntry();
  const std::uint8_t t = TmsfTrack(FPosition);
  HTrack->SetValue(t / 10);
  LTrack->SetValue(t % 10);
  ShowTrackButtons();
}
