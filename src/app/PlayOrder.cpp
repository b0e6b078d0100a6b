// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlayOrder.h"

#include <algorithm>
#include <optional>

#include "platform/cdaudio/Mci.h"
#include "toolkit/Application.h"

using namespace tk;
using namespace cdaudio;

TPlayOrder::TPlayOrder(const TPlayOrderPanel& panel)
    : Shuffle1(panel.layout->Shuffle1),
      ResumeDiscs1(panel.layout->ResumeDiscs1),
      Notify1(panel.layout->Notify1),
      RepeatButton1(panel.layout->RepeatButton1),
      PreTrackTimer(panel.layout->PreTrackTimer),
      CDROM1(panel.layout->CDROM1),
      mci_(*panel.mci),
      device_(*panel.device),
      drives_(panel.drives),
      FRegIni(panel.FRegIni),
      FShuffle(panel.FShuffle),
      FResume(panel.FResume),
      FNotices(panel.FNotices),
      FPlayerMode(*panel.FPlayerMode),
      FPosition(*panel.FPosition),
      FTrack(*panel.FTrack),
      FTrackCount(*panel.FTrackCount),
      FTrackLength(*panel.FTrackLength),
      MciPlay(panel.MciPlay),
      ShowTrack(panel.ShowTrack),
      SetTimeDigitsToZero(panel.SetTimeDigitsToZero) {}

bool TPlayOrder::Shuffled() const {
  return Shuffle1->Checked() && FShuffle->HasPass();
}

std::vector<std::uint8_t> TPlayOrder::AudioTracks() {
  // The table of contents the drive already read, for its data tracks.
  std::vector<std::uint8_t> tracks;
  cdaudio::Drive* drive = drives_ != nullptr ? drives_->Find(CDROM1->Drive()) : nullptr;
  const cdaudio::DriveStatus status =
      drive != nullptr ? drive->Check() : cdaudio::DriveStatus{cdaudio::Media::kNotReady, {}};
  if (status.media == cdaudio::Media::kReady && status.toc.Count() == FTrackCount) {
    for (const cdaudio::Track& t : status.toc.tracks)
      if (t.audio) tracks.push_back(std::uint8_t(t.number));
    return tracks;
  }
  for (int t = 1; t <= FTrackCount; ++t)
    tracks.push_back(std::uint8_t(t));
  return tracks;
}

void TPlayOrder::StartShuffledPass(std::uint8_t first) {
  FShuffle->NewPass(AudioTracks(), first);
  if (!FShuffle->HasPass()) return;
  FTrack = FShuffle->Current();
  FPosition = MakeTmsf(FTrack, 0, 0, 0);
  mci_.MciSeekToTrack(FTrack);
}

bool TPlayOrder::PlayAfterTrack() {
  std::uint8_t next = 0;
  if (Shuffled()) {
    next = FShuffle->Next();
    // With repeat on, each pass is drawn anew.
    if (next == 0 && RepeatButton1->Continue()) {
      FShuffle->NewPass(AudioTracks(), 0, FTrack);
      next = FShuffle->Current();
    }
  } else if (FTrack < FTrackCount) {
    next = std::uint8_t(FTrack + 1);  // shuffling ended during the track
  }
  if (next == 0) {
    FShuffle->Clear();
    return false;
  }
  FTrack = next;
  FPosition = MakeTmsf(FTrack, 0, 0, 0);
  mci_.MciSeekToTrack(FTrack);
  MciPlay();
  FTrackLength = mci_.MciTrackLength(FTrack);
  if (!PreTrackTimer->Enabled()) ShowTrack();
  SetTimeDigitsToZero();
  return true;
}

void TPlayOrder::PlaceNewDisc() {
  // A plain value and a flag rather than the optional itself: GCC's size
  // optimiser cannot tell the optional's value is only read once set.
  const std::optional<std::uint32_t> kept = FResume->Place();
  const std::uint32_t place = kept.value_or(0);
  bool placed = kept.has_value();
  if (placed) {
    // Only a place on one of this disc's audio tracks, before its end.
    const std::uint8_t track = TmsfTrack(place);
    const std::vector<std::uint8_t> audio = AudioTracks();
    const cdaudio::Status length = device_.TrackLength(track);
    auto frames = [](std::uint32_t p) {
      return (TmsfMinutes(p) * 60 + TmsfSeconds(p)) * 75 + TmsfFrames(p);
    };
    if (std::find(audio.begin(), audio.end(), track) == audio.end() || length.error != 0 ||
        frames(place) >= frames(length.value))
      placed = false;
  }
  if (Shuffle1->Checked()) StartShuffledPass(placed ? TmsfTrack(place) : 0);
  if (!placed) return;
  mci_.MciSeekTo(place);
  FPosition = place;
}

void TPlayOrder::KeepPlace() {
  if (FPlayerMode != MCI_MODE_PLAY && FPlayerMode != MCI_MODE_PAUSE) return;
  // The device's own position; the last one read when it has none (the
  // disc went).
  const cdaudio::Status now = device_.Position();
  FResume->Keep(now.error == 0 && TmsfTrack(now.value) != 0 ? now.value : FPosition);
}

bool TPlayOrder::ToggleOption(TMenuItem* item, const char* setting) {
  const bool on = !item->Checked();
  item->SetChecked(on);
  try {
    FRegIni->WriteBool("", setting, on);
  } catch (const std::exception& e) {
    Application->ShowException(e);  // switched all the same, for this run
  }
  return on;
}

void TPlayOrder::ResumeDiscs1Click(TObject*) {
  FResume->SetEnabled(ToggleOption(ResumeDiscs1, TDiscResume::kSwitch));
}

void TPlayOrder::Notify1Click(TObject*) {
  FNotices->SetEnabled(ToggleOption(Notify1, TTrackNotices::kSwitch));
}

void TPlayOrder::Shuffle1Click(TObject*) {
  if (!ToggleOption(Shuffle1, kShuffleSetting)) {
    // The track that plays ends as it would have; the disc's order goes on
    // from there.
    FShuffle->Clear();
    return;
  }
  // A pass from the track that plays or pauses; stopped, Play draws one.
  if (FPlayerMode != MCI_MODE_PLAY && FPlayerMode != MCI_MODE_PAUSE) return;
  FShuffle->NewPass(AudioTracks(), FTrack);
  if (FPlayerMode == MCI_MODE_PLAY) MciPlay();  // it now ends with its track
}
