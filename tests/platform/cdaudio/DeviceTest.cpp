// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>

#include "DeviceFixture.h"
#include "platform/cdaudio/DigitalDevice.h"
#include "platform/sound/AlsaSink.h"
#include "platform/sound/NullSink.h"

namespace cdaudio::testing {
namespace {

// Three tracks: 3 s, 2 s 30 frames, 4 s; 705 sectors, 9.4 s in all.
const std::vector<TrackLayout> kDisc = {{225}, {180}, {300}};
// A sector holds 588 stereo frames, 44100 / 75, which makes 414540 frames in all.
constexpr std::uint64_t kDiscFrames = 705 * 588;
// The null sink plays 441 frames a tick; the disc's last frame goes at 9400
// ms, the next tick finds the end (9410) and the next look at the play
// (every 50 ms) sends the notice.
constexpr std::int64_t kEndNoticeMs = 9450;

class CdDevice : public DeviceFixture {
 protected:
  // Each test starts with the disc in drive D, opened and stopped at its beginning. A test that
  // needs another disc calls UseDrives again, which makes a new device that has to be opened anew.
  void SetUp() override {
    UseDrives(WriteCueBin(dir, "disc", kDisc));
    ASSERT_EQ(device->Open('D'), 0u);
    ASSERT_EQ(device->SetTimeFormat(MCI_FORMAT_TMSF), 0u);
  }
  std::uint32_t Mode() { return device->Mode().value; }
  // One unbroken run from the disc's first frame to its last, for tests where nothing may be
  // skipped or played twice.
  std::vector<Listener::Run> Whole() { return {{0, kDiscFrames, false}}; }
};

TEST_F(CdDevice, EveryCommandNeedsAnOpenDevice) {
  // Replaces the device that SetUp opened with one that is still closed.
  UseDrives(WriteCueBin(dir, "other", kDisc));
  EXPECT_EQ(device->DeviceId(), 0);
  const std::vector<MciError> codes = {device->Close(),
                                       device->SetTimeFormat(MCI_FORMAT_TMSF),
                                       device->Play({}),
                                       device->Pause(),
                                       device->Stop(),
                                       device->SeekToStart(),
                                       device->SeekTo(0),
                                       device->OpenDoor(),
                                       device->CloseDoor(),
                                       device->TrackStart(1).error,
                                       device->TrackCount().error,
                                       device->CurrentTrack().error,
                                       device->Position().error,
                                       device->TrackLength(1).error,
                                       device->Mode().error,
                                       device->Ready().error};
  for (MciError code : codes)
    EXPECT_EQ(code, MCIERR_INVALID_DEVICE_ID);
  EXPECT_EQ(device->Mode().value, MCI_MODE_NOT_READY);
}

TEST_F(CdDevice, OpensOnlyADriveThatExistsAndOnlyOnce) {
  EXPECT_NE(device->DeviceId(), 0);
  EXPECT_EQ(device->Open('D'), MCIERR_DEVICE_OPEN);
  EXPECT_EQ(device->Close(), 0u);
  EXPECT_EQ(device->DeviceId(), 0);
  EXPECT_EQ(device->Close(), MCIERR_INVALID_DEVICE_ID);
  // The list's first image is drive D and there is only one, so neither C nor E exists.
  EXPECT_EQ(device->Open('C'), MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(device->Open('E'), MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(device->Open('D'), 0u);
}

TEST_F(CdDevice, SpeaksTmsfOnly) {
  EXPECT_EQ(device->SetTimeFormat(MCI_FORMAT_TMSF), 0u);
  EXPECT_EQ(device->SetTimeFormat(0), MCIERR_BAD_TIME_FORMAT);
  EXPECT_EQ(device->SetTimeFormat(2), MCIERR_BAD_TIME_FORMAT);
}

// The drive is held from Open to Close, and the hold reaches beyond one Drives object: a second
// set made from the same image is refused as well.
TEST_F(CdDevice, ASecondHolderCannotOpenTheDrive) {
  auto second = MakeDevice(*drives, clock, *output);
  EXPECT_EQ(second->Open('D'), MCIERR_MUST_USE_SHAREABLE);
  EXPECT_EQ(second->DeviceId(), 0);

  // Another program has drives of its own on the same image.
  auto elsewhere = Drives::FromList(dir.File("disc.cue"), clock);
  auto theirs = MakeDevice(*elsewhere, clock, *output);
  EXPECT_EQ(theirs->Open('D'), MCIERR_MUST_USE_SHAREABLE);

  ASSERT_EQ(device->Close(), 0u);
  EXPECT_EQ(theirs->Open('D'), 0u);
  // The drive has changed hands, so now the other device of the first set is the one that has to
  // wait.
  EXPECT_EQ(second->Open('D'), MCIERR_MUST_USE_SHAREABLE);
  EXPECT_EQ(theirs->Close(), 0u);
  EXPECT_EQ(second->Open('D'), 0u);
}

TEST_F(CdDevice, ReportsTheTableOfContents) {
  EXPECT_EQ(device->Ready().value, 1u);
  EXPECT_EQ(Mode(), MCI_MODE_STOP);
  EXPECT_EQ(device->TrackCount().value, 3u);
  for (int n = 1; n <= 3; ++n) {
    const Status start = device->TrackStart(n);
    EXPECT_EQ(start.error, 0u);
    // A track's start is given as a position within that track, so all but the track number is
    // zero.
    EXPECT_EQ(start.value, MakeTmsf(std::uint8_t(n), 0, 0, 0));
  }
  EXPECT_EQ(device->TrackStart(0).error, MCIERR_OUTOFRANGE);
  EXPECT_EQ(device->TrackStart(4).error, MCIERR_OUTOFRANGE);
  // Minutes in byte 1, seconds in byte 2, frames in byte 3.
  EXPECT_EQ(device->TrackLength(1).value, 0x00030000u);
  // 180 sectors are 2 seconds and 30 frames; 30 is 1E in hexadecimal, and the lowest byte stays
  // zero.
  EXPECT_EQ(device->TrackLength(2).value, 0x1E020000u);
  EXPECT_EQ(device->TrackLength(3).value, 0x00040000u);
  EXPECT_EQ(device->TrackLength(4).error, MCIERR_OUTOFRANGE);
}

TEST_F(CdDevice, ATrackLengthCarriesItsMinutesInByteOne) {
  // 1 min 4 s 10 frames, then a second of track 2.
  UseDrives(WriteCueBin(dir, "long", {{4810}, {75}}, /*sparse=*/true));
  ASSERT_EQ(device->Open('D'), 0u);
  const std::uint32_t length = device->TrackLength(1).value;
  EXPECT_EQ(TmsfMinutes(length), 1);
  EXPECT_EQ(TmsfSeconds(length), 4);
  EXPECT_EQ(TmsfFrames(length), 10);
  // The last sector of track 1, which is 4810 sectors long: 64 * 75 + 10.
  ASSERT_EQ(device->SeekTo(MakeTmsf(1, 1, 4, 9)), 0u);
  EXPECT_EQ(Where(), (std::vector<int>{1, 1, 4, 9}));
  // One sector further is the length itself. It is accepted, but the same place is then reported
  // as the start of track 2.
  ASSERT_EQ(device->SeekTo(MakeTmsf(1, 1, 4, 10)), 0u);
  EXPECT_EQ(Where(), (std::vector<int>{2, 0, 0, 0}));
}

TEST_F(CdDevice, SeekingToATrackStartLeavesTheDeviceAtItsFirstFrame) {
  // Out of order, so that the seeks go backwards as well as forwards.
  for (int n : {3, 1, 2}) {
    SCOPED_TRACE(n);
    ASSERT_EQ(device->SeekTo(device->TrackStart(n).value), 0u);
    EXPECT_EQ(Where(), (std::vector<int>{n, 0, 0, 0}));
    EXPECT_EQ(device->CurrentTrack().value, std::uint32_t(n));
    EXPECT_EQ(Mode(), MCI_MODE_STOP);
  }
  ASSERT_EQ(device->SeekTo(MakeTmsf(2, 0, 1, 5)), 0u);
  EXPECT_EQ(Where(), (std::vector<int>{2, 0, 1, 5}));
  ASSERT_EQ(device->SeekToStart(), 0u);
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 0, 0}));
}

TEST_F(CdDevice, RefusesPositionsOffTheDisc) {
  ASSERT_EQ(device->SeekTo(MakeTmsf(2, 0, 1, 0)), 0u);
  // In turn: no such track below or above, seconds and frames beyond their fields, and two places
  // past the end of track 3. That track lasts 4 seconds exactly, so 4:00 would still be allowed
  // and one frame more is not.
  for (std::uint32_t bad : {MakeTmsf(0, 0, 0, 0), MakeTmsf(4, 0, 0, 0), MakeTmsf(1, 0, 60, 0),
                            MakeTmsf(1, 0, 0, 75), MakeTmsf(3, 0, 4, 1), MakeTmsf(3, 1, 0, 0)}) {
    EXPECT_EQ(device->SeekTo(bad), MCIERR_OUTOFRANGE) << std::hex << bad;
  }
  // A refused seek leaves the device where it was.
  EXPECT_EQ(Where(), (std::vector<int>{2, 0, 1, 0}));
}

TEST_F(CdDevice, ThePositionIsWhatHasBeenHeardCountedFromItsTrack) {
  ASSERT_EQ(device->Play(Recorder()), 0u);
  EXPECT_EQ(Mode(), MCI_MODE_PLAY);
  Advance(1500);  // 66150 frames: sector 112 and a half
  // Sector 112 is 1 second and 37 frames; the half sector already heard is not counted.
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 1, 37}));
  EXPECT_EQ(heard.Total(), 66150u);
  Advance(2000);  // sector 262: 37 sectors into track 2
  EXPECT_EQ(Where(), (std::vector<int>{2, 0, 0, 37}));
  EXPECT_EQ(device->CurrentTrack().value, 2u);
  EXPECT_TRUE(notices.empty());
}

TEST_F(CdDevice, PlayingToTheEndGivesExactlyOneSuccessfulNoticeAtTheSameTimeEveryRun) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    notices.clear();
    heard.runs.clear();
    UseDrives(WriteCueBin(dir, "disc", kDisc));
    ASSERT_EQ(device->Open('D'), 0u);
    const std::int64_t start = NowMs();
    ASSERT_EQ(device->Play(Recorder()), 0u);
    Advance(30000);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notices[0].id, device->DeviceId());
    // Measured from this run's own start, because the virtual clock goes on from one run to the
    // next.
    EXPECT_EQ(notices[0].at_ms - start, kEndNoticeMs);
    EXPECT_EQ(heard.runs, Whole());
    EXPECT_EQ(Mode(), MCI_MODE_STOP);
    // At the end of the disc: the last track, its whole length in.
    EXPECT_EQ(Where(), (std::vector<int>{3, 0, 4, 0}));
  }
}

// One way to break off a play, with the notice it must cause and the mode the device must be in
// afterwards.
struct Interruption {
  const char* name;
  std::function<MciError(Device&)> command;
  std::uint32_t notice;
  std::uint32_t mode_after;
};

TEST_F(CdDevice, APlayEndedByAnotherCommandGetsAnotherNotice) {
  const std::vector<Interruption> cases = {
      {"stop", [](Device& d) { return d.Stop(); }, MCI_NOTIFY_ABORTED, MCI_MODE_STOP},
      {"pause", [](Device& d) { return d.Pause(); }, MCI_NOTIFY_ABORTED, MCI_MODE_PAUSE},
      {"seek", [](Device& d) { return d.SeekToStart(); }, MCI_NOTIFY_ABORTED, MCI_MODE_STOP},
      {"seek to", [](Device& d) { return d.SeekTo(MakeTmsf(2, 0, 0, 0)); }, MCI_NOTIFY_ABORTED,
       MCI_MODE_STOP},
      {"door", [](Device& d) { return d.OpenDoor(); }, MCI_NOTIFY_ABORTED, MCI_MODE_OPEN},
  };
  for (const Interruption& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    UseDrives(WriteCueBin(dir, "disc", kDisc));
    ASSERT_EQ(device->Open('D'), 0u);
    const std::uint16_t id = device->DeviceId();
    ASSERT_EQ(device->Play(Recorder()), 0u);
    Advance(1000);
    EXPECT_EQ(c.command(*device), 0u);
    // No virtual time passes between the command and this line, so the notice has to carry the
    // time of the command itself.
    const std::int64_t at = NowMs();
    // Long enough for the whole disc to have ended, so a second notice would be seen here.
    Advance(30000);
    EXPECT_EQ(notices, (std::vector<Notice>{{c.notice, id, at}}));
    EXPECT_EQ(Mode(), c.mode_after);
  }
}

TEST_F(CdDevice, ClosingAbortsThePlay) {
  // Kept from before the close, since DeviceId gives 0 afterwards while the notice still names the
  // old one.
  const std::uint16_t id = device->DeviceId();
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(1000);
  ASSERT_EQ(device->Close(), 0u);
  Advance(30000);
  EXPECT_EQ(notices, (std::vector<Notice>{{MCI_NOTIFY_ABORTED, id, 1000}}));
}

TEST_F(CdDevice, AnotherPlaySupersedesTheFirstAndGoesOnFromTheSamePlace) {
  const std::uint16_t id = device->DeviceId();
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(1000);
  // No stop comes between the two plays. The first handler is told that it was superseded, not
  // aborted, and the end comes when it would have come anyway.
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  EXPECT_EQ(notices, (std::vector<Notice>{{MCI_NOTIFY_SUPERSEDED, id, 1000},
                                          {MCI_NOTIFY_SUCCESSFUL, id, kEndNoticeMs}}));
  EXPECT_EQ(heard.runs, Whole());
}

TEST_F(CdDevice, APlayToAnEndStopsThereWithASuccessfulNotice) {
  const std::uint16_t id = device->DeviceId();
  // To the end of track 2 (its length from its start), from track 1.
  ASSERT_EQ(device->PlayTo(MakeTmsf(2, 0, 2, 30), Recorder()), 0u);
  Advance(30000);
  EXPECT_EQ(heard.runs, (std::vector<Listener::Run>{{0, 405 * 588, false}}));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(Mode(), MCI_MODE_STOP);
  EXPECT_EQ(Where(), (std::vector<int>{3, 0, 0, 0}));

  // Given while playing, the play goes on from where it is to the new end.
  notices.clear();
  heard.runs.clear();
  ASSERT_EQ(device->SeekTo(MakeTmsf(1, 0, 0, 0)), 0u);
  ASSERT_EQ(device->PlayTo(MakeTmsf(1, 0, 3, 0), Recorder()), 0u);
  Advance(1000);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUPERSEDED);
  EXPECT_EQ(notices[1].code, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(notices[1].id, id);
  // Heard without a frame lost or twice.
  EXPECT_EQ(heard.runs, Whole());
  EXPECT_EQ(Where(), (std::vector<int>{3, 0, 4, 0}));

  // An end beyond the disc is the disc's end; one off any track is refused.
  EXPECT_EQ(device->SeekTo(MakeTmsf(3, 0, 3, 0)), 0u);
  notices.clear();
  ASSERT_EQ(device->PlayTo(MakeTmsf(3, 9, 0, 0), Recorder()), 0u);
  Advance(3000);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  for (std::uint32_t bad :
       {MakeTmsf(0, 0, 1, 0), MakeTmsf(4, 0, 0, 0), MakeTmsf(1, 0, 60, 0), MakeTmsf(1, 0, 0, 75)})
    EXPECT_EQ(device->PlayTo(bad, Recorder()), MCIERR_OUTOFRANGE) << std::hex << bad;
  EXPECT_EQ(Mode(), MCI_MODE_STOP);
}

// On the program's clock, where the play's watch waits within its slack for
// a wake that is coming anyway: a play to an end of its own is noticed the
// moment its last frame has been heard, so that the next one starts without
// a pause, and it wakes the program no more often than a play to the end of
// the disc until then.
class CdDeviceOnTheProgramsClock : public CdDevice {
 protected:
  CdDeviceOnTheProgramsClock() {
    clock.ShareWakes(true);
    output =
        std::make_unique<sound::Output>(clock, nullptr, kCatchUp, sound::NullSink::kProgramTick);
    output->SetTap(&heard);
  }
  // The program's wakes over `ms` from now, as offsets from `from`.
  std::vector<std::int64_t> Wakes(std::int64_t ms, std::int64_t from) {
    std::vector<std::int64_t> at;
    clock.Advance(std::chrono::milliseconds(ms), [&] { at.push_back(NowMs() - from); });
    return at;
  }
};

TEST_F(CdDeviceOnTheProgramsClock, APlayToItsOwnEndIsNoticedWhenItsLastFrameIsHeard) {
  // To the end of track 2: 405 sectors, 5.4 s, off the sink's half-second grid.
  const std::uint32_t end_of_2 = MakeTmsf(2, 0, 2, 30);
  std::int64_t start = NowMs();
  ASSERT_EQ(device->Play(Recorder()), 0u);
  const std::vector<std::int64_t> to_the_disc_end = Wakes(5399, start);
  ASSERT_EQ(device->Stop(), 0u);
  ASSERT_EQ(device->SeekToStart(), 0u);
  notices.clear();
  heard.runs.clear();

  start = NowMs();
  ASSERT_EQ(device->PlayTo(end_of_2, Recorder()), 0u);
  EXPECT_EQ(Wakes(5399, start), to_the_disc_end);
  EXPECT_TRUE(notices.empty());
  Advance(1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(notices[0].at_ms - start, 5400);
  EXPECT_EQ(heard.runs, (std::vector<Listener::Run>{{0, 405 * 588, false}}));

  // Given while playing, the new end is the one watched; a play to the end
  // of the disc given over it is noticed as before, at the watch's wake.
  notices.clear();
  ASSERT_EQ(device->SeekToStart(), 0u);
  start = NowMs();
  ASSERT_EQ(device->PlayTo(end_of_2, Recorder()), 0u);
  Advance(1000);
  ASSERT_EQ(device->PlayTo(MakeTmsf(1, 0, 2, 0), Recorder()), 0u);  // 150 sectors, 2 s
  Advance(1500);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUPERSEDED);
  EXPECT_EQ(notices[1].code, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(notices[1].at_ms - start, 2000);
  notices.clear();
  ASSERT_EQ(device->SeekToStart(), 0u);
  start = NowMs();
  ASSERT_EQ(device->PlayTo(end_of_2, Recorder()), 0u);
  Advance(1000);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(4500);
  ASSERT_EQ(notices.size(), 1u) << "nothing ends at the old end";
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUPERSEDED);
  Advance(5000);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].code, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_GT(notices[1].at_ms - start, 9400);
}

// A sink that says it has drained only at its tick after the last frame
// (the tests' null sink, as a card's does when its buffer runs out) is
// looked at again soon after, not at the watch's next look.
TEST_F(CdDevice, APlayToItsOwnEndIsNoticedSoonAfterTheSinkDrains) {
  ASSERT_EQ(device->PlayTo(MakeTmsf(2, 0, 2, 30), Recorder()), 0u);  // 5.4 s
  Advance(10000);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  // The last frame plays at 5400 ms, the sink finds its end at 5410; the
  // looks after the end come 5 and then 10 ms apart.
  EXPECT_EQ(notices[0].at_ms, 5415);
  EXPECT_EQ(heard.runs, (std::vector<Listener::Run>{{0, 405 * 588, false}}));
}

TEST_F(CdDevice, PauseKeepsThePlaceAndPlayResumesThere) {
  ASSERT_EQ(device->Play(Recorder()), 0u);
  // Stops inside a sector on purpose: 54243 / 588 is 92.25, and sector 92 is 1 second and 17
  // frames.
  Advance(1230);  // 54243 frames: a quarter into sector 92
  ASSERT_EQ(device->Pause(), 0u);
  EXPECT_EQ(Mode(), MCI_MODE_PAUSE);
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 1, 17}));
  Advance(5000);
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 1, 17}));
  // The count stands still during the pause. Resuming goes on from this very frame and not from
  // the start of sector 92, or the runs compared below would not join up.
  EXPECT_EQ(heard.Total(), 54243u);

  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_ABORTED);
  EXPECT_EQ(notices[1].code, MCI_NOTIFY_SUCCESSFUL);
  // Nothing lost and nothing twice across the pause.
  EXPECT_EQ(heard.runs, Whole());
}

TEST_F(CdDevice, StopKeepsThePlace) {
  // An empty handler is allowed. This play is broken off without anyone being told, which is why
  // only the second play's notice is found at the end.
  ASSERT_EQ(device->Play({}), 0u);
  Advance(2000);
  ASSERT_EQ(device->Stop(), 0u);
  EXPECT_EQ(Mode(), MCI_MODE_STOP);
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 2, 0}));
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  EXPECT_EQ(heard.runs, Whole());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
}

TEST_F(CdDevice, ANoticeHandlerMayPlayAgainAtOnce) {
  // As the player does with repeat on: rewind and play from the notice.
  bool again = true;
  std::vector<std::int64_t> ends;
  ASSERT_EQ(device->Play([&](std::uint32_t code, std::uint16_t) {
    ends.push_back(NowMs());
    EXPECT_EQ(code, MCI_NOTIFY_SUCCESSFUL);
    // True on the first call only, so the disc is repeated once; the second play reports to the
    // recorder instead.
    if (!std::exchange(again, false)) return;
    EXPECT_EQ(device->Stop(), 0u);
    EXPECT_EQ(device->SeekToStart(), 0u);
    EXPECT_EQ(device->Play(Recorder()), 0u);
  }),
            0u);
  Advance(30000);
  EXPECT_EQ(ends, (std::vector<std::int64_t>{kEndNoticeMs}));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  // The second play starts at the very moment of the first notice, so its end falls after twice
  // the same time.
  EXPECT_EQ(notices[0].at_ms, 2 * kEndNoticeMs);
  EXPECT_EQ(heard.Total(), 2 * kDiscFrames);
}

TEST_F(CdDevice, PlayingFromTheEndEndsAtOnce) {
  // The end of the last track is a valid position, though there is nothing left to play from it.
  ASSERT_EQ(device->SeekTo(MakeTmsf(3, 0, 4, 0)), 0u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(1000);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  // The notice does not come from within Play but with the device's first look at the play, one
  // watch interval later.
  EXPECT_EQ(notices[0].at_ms, DigitalDevice::kWatch.count());
  EXPECT_EQ(heard.Total(), 0u);
}

TEST_F(CdDevice, AnOpenTrayIsNotReadyAndClosingItSpinsTheDiscUp) {
  ASSERT_EQ(device->SeekTo(MakeTmsf(2, 0, 1, 0)), 0u);
  ASSERT_EQ(device->OpenDoor(), 0u);
  EXPECT_EQ(device->Ready().value, 0u);
  EXPECT_EQ(Mode(), MCI_MODE_OPEN);
  EXPECT_EQ(device->TrackCount().error, MCIERR_DEVICE_NOT_READY);
  EXPECT_EQ(device->Position().error, MCIERR_DEVICE_NOT_READY);
  // A play that is refused never gets a notice; the error returned here is the only answer. The
  // check for no notices at the end relies on this.
  EXPECT_EQ(device->Play(Recorder()), MCIERR_DEVICE_NOT_READY);
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));

  ASSERT_EQ(device->CloseDoor(), 0u);
  EXPECT_EQ(device->Ready().value, 0u);
  EXPECT_EQ(Mode(), MCI_MODE_NOT_READY);
  // Spinning up takes 2000 ms: 10 ms before that the drive is still not ready.
  Advance(1990);
  EXPECT_EQ(device->Ready().value, 0u);
  Advance(10);
  EXPECT_EQ(device->Ready().value, 1u);
  EXPECT_EQ(Mode(), MCI_MODE_STOP);
  // A disc newly in starts at its beginning.
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_TRUE(drives->HoldsAudioDisc('D'));
  EXPECT_TRUE(notices.empty());
}

TEST_F(CdDevice, AnEmptyDriveOpensButIsNotReady) {
  // A missing image makes an empty drive, not a missing one, so Open succeeds and only the
  // commands that need a disc fail.
  UseDrives(dir.File("nothing-here.cue"));
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(device->Open('D'), 0u);
  EXPECT_EQ(device->Ready().value, 0u);
  EXPECT_EQ(Mode(), MCI_MODE_NOT_READY);
  EXPECT_EQ(device->TrackCount().error, MCIERR_DEVICE_NOT_READY);
  EXPECT_EQ(device->Play(Recorder()), MCIERR_DEVICE_NOT_READY);
  ::testing::internal::GetCapturedStderr();
  Advance(1000);
  EXPECT_TRUE(notices.empty());
}

TEST_F(CdDevice, PlaysACdrdaoTocImage) {
  // The tracks are as long as those of kDisc, so the same whole run is expected.
  UseDrives(WriteToc(dir, "cdrdao", {225, 180, 300}));
  ASSERT_EQ(device->Open('D'), 0u);
  EXPECT_EQ(device->TrackCount().value, 3u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(heard.runs, Whole());
}

TEST_F(CdDevice, DataTracksAreNotPlayed) {
  // Data first, as on a mixed-mode disc: play starts with track 2.
  UseDrives(WriteCueBin(dir, "mixed", {{100, false}, {150}, {75}}));
  ASSERT_EQ(device->Open('D'), 0u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  // The run starts at frame 58800, after the 100 data sectors, and covers 150 + 75 sectors of
  // audio.
  EXPECT_EQ(heard.runs, (std::vector<Listener::Run>{{100 * 588, 225 * 588, false}}));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);

  // Data last, as on an enhanced disc: play ends where it begins.
  notices.clear();
  heard.runs.clear();
  UseDrives(WriteCueBin(dir, "enhanced", {{150}, {75}, {300, false}}));
  ASSERT_EQ(device->Open('D'), 0u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  EXPECT_EQ(heard.runs, (std::vector<Listener::Run>{{0, 225 * 588, false}}));
  ASSERT_EQ(notices.size(), 1u);
  // The end of the audio is the same place as the start of the data track, and it is reported as
  // the latter.
  EXPECT_EQ(Where(), (std::vector<int>{3, 0, 0, 0}));
}

TEST_F(CdDevice, ADiscWithoutAudioIsAnEmptyDriveAndCannotBePlayed) {
  const std::string cue = WriteCueBin(dir, "data", {{300, false}});
  ::testing::internal::CaptureStderr();
  UseDrives(cue);
  ASSERT_EQ(device->Open('D'), 0u);
  EXPECT_EQ(device->Ready().value, 0u);
  EXPECT_NE(device->Play(Recorder()), 0u);
  Advance(1000);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(Mode(), MCI_MODE_NOT_READY);
  // The drive's message names the image and gives the reason. Fetching the text also ends the
  // capture.
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("data.cue: no audio tracks in it"),
            std::string::npos);
}

TEST_F(CdDevice, PlaysTheDiscsOwnBytesThroughAnAlsaDevice) {
  // ALSA's file plugin keeps everything played in a file.
  const std::string raw = dir.File("played.raw");
  output->SetTap(nullptr);
  // With a sink factory the output plays through ALSA and not through the null sink. The device is
  // made again after this, as it is bound to the output that exists when UseDrives runs.
  output = std::make_unique<sound::Output>(
      clock, [raw](std::string* why) { return sound::OpenAlsaSink("file:'" + raw + "',raw", why); },
      kCatchUp);
  output->SetTap(&heard);
  UseDrives(WriteCueBin(dir, "disc", kDisc));
  ASSERT_EQ(device->Open('D'), 0u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  EXPECT_EQ(output->SinkName(), "ALSA file:'" + raw + "',raw");

  // The writer thread plays at the plugin's pace, not the clock's: wait for
  // it to have played everything, then let the device look.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The limit is taken from the real clock, since the virtual one stands still here and a stuck
  // writer would otherwise keep the test waiting for good.
  while (output->State() != sound::SinkState::kDrained &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::yield();
  }
  // The device looks at the play only when virtual time passes, so without this step the notice
  // would not come.
  Advance(DigitalDevice::kWatch.count());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(heard.runs, Whole());

  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>{std::istreambuf_iterator<char>(in), {}};
  };
  const std::vector<char> played = bytes(raw);
  // Four bytes a frame, two channels of 16 bits, which makes 1658160 bytes.
  EXPECT_EQ(played.size(), kDiscFrames * 4);
  // The file has no header, so it must equal the image byte for byte: nothing on the way may
  // change the samples.
  EXPECT_TRUE(played == bytes(dir.File("disc.bin")));
}

}  // namespace
}  // namespace cdaudio::testing
