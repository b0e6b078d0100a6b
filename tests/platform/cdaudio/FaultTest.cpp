// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "DeviceFixture.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/sound/Feed.h"
#include "platform/sound/NullSink.h"

namespace cdaudio::testing {
namespace {

// Plays a small marked disc while its sectors or the sound output fail, change or pause, and
// checks what was heard, which notices came and what was printed. Disc faults go in through
// FaultyDrive, while sink faults replace the fixture's output with one whose opener hands out a
// test sink or nothing. Time moves only as the tests call Advance, and the sinks play on that same
// clock. A replaced output needs its tap set before the play, or heard would stay empty.
const std::vector<TrackLayout> kDisc = {{225}, {180}, {300}};
// 225 + 180 + 300 = 705 sectors of 588 frames, 414540 in all. That is 9.4 seconds at 44100 Hz, so
// Advance(30000) runs well past the end.
constexpr std::uint64_t kDiscFrames = 705 * 588;

class CdFaults : public DeviceFixture {
 protected:
  // Each call builds a new drive, which matters after a loss because a FaultyDrive never recovers.
  void UseFaultyDisc(FaultyDrive::Fault fault) {
    std::vector<std::unique_ptr<Drive>> list;
    list.push_back(std::make_unique<FaultyDrive>(
        std::make_unique<ImageDrive>(WriteCueBin(dir, "disc", kDisc), 'D', clock),
        std::move(fault)));
    UseDrives(std::move(list));
    // A failed assertion here leaves only this helper; the test that called it goes on.
    ASSERT_EQ(device->Open('D'), 0u);
  }
};

TEST_F(CdFaults, UnreadableSectorsPlayAsSilenceAndThePlayGoesOn) {
  UseFaultyDisc([](std::int32_t sector) {
    return sector >= 100 && sector < 110 ? ReadResult::kUnreadable : ReadResult::kOk;
  });
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  const std::string err = ::testing::internal::GetCapturedStderr();

  // 100 + 10 + 595 sectors make up the full 705: the bad stretch takes its normal time as silence,
  // and the sound after it is still in its place.
  EXPECT_EQ(heard.runs,
            (std::vector<Listener::Run>{
                {0, 100 * 588, false}, {0, 10 * 588, true}, {110 * 588, 595 * 588, false}}));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  // Sector 100 is 00:03:25 on the disc's clock; the line names the stretch
  // read with it.
  EXPECT_EQ(Occurrences(err, "\n"), 1) << err;
  // Sector 100 counted from the disc's 150-sector offset is 250, or 3.33 seconds at 75 a second.
  // The expected text stops after 3.2, which leaves the following digits open.
  EXPECT_EQ(Occurrences(err, "drive D: cannot read the disc near 00:03.2"), 1) << err;
}

TEST_F(CdFaults, ADiscThatVanishesEndsThePlayWithFailure) {
  UseFaultyDisc(
      [](std::int32_t sector) { return sector >= 300 ? ReadResult::kGone : ReadResult::kOk; });
  // Taken before the disc goes, to compare with the id that the failure notice carries.
  const std::uint16_t id = device->DeviceId();
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);

  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_FAILURE);
  EXPECT_EQ(notices[0].id, id);
  // What had been read before is heard, and nothing after.
  ASSERT_EQ(heard.runs.size(), 1u);
  EXPECT_EQ(heard.runs[0].first, 0u);
  // FaultySource gives up a whole read when it meets sector 300, so good sectors earlier in that
  // read may go unheard. The count is therefore a range, above 164640 and up to 176400 frames, and
  // not an exact number.
  EXPECT_LE(heard.runs[0].frames, 300u * 588);
  EXPECT_GT(heard.runs[0].frames, 280u * 588);
  // The loss outlasts the play: the device reports not ready and refuses a new one.
  EXPECT_EQ(device->Ready().value, 0u);
  EXPECT_EQ(device->Mode().value, MCI_MODE_NOT_READY);
  EXPECT_EQ(device->Play(Recorder()), MCIERR_DEVICE_NOT_READY);
}

TEST_F(CdFaults, AVanishingDiscFailsAtTheSameMomentEveryRun) {
  std::vector<std::int64_t> at;
  for (int run = 0; run < 3; ++run) {
    // Notices pile up across runs, and the check below expects exactly one for each.
    notices.clear();
    UseFaultyDisc(
        [](std::int32_t sector) { return sector >= 300 ? ReadResult::kGone : ReadResult::kOk; });
    const std::int64_t start = NowMs();
    ASSERT_EQ(device->Play(Recorder()), 0u);
    Advance(30000);
    ASSERT_EQ(notices.size(), 1u);
    // Measured from this run's own start, so that runs begun at different times can be compared.
    at.push_back(notices[0].at_ms - start);
  }
  EXPECT_EQ(at[1], at[0]);
  EXPECT_EQ(at[2], at[0]);
}

// A sound device that stops working after `limit` frames, as when it is
// unplugged; it holds nothing, so what it played is all that was lost to it.
class UnpluggedSink final : public sound::Sink {
 public:
  UnpluggedSink(timing::Scheduler& clock, std::uint64_t limit)
      : inner_(clock, kCatchUp), limit_(limit) {}
  std::string Name() const override { return "test card"; }
  // Puts Limited between the real feed and the inner sink, with a full allowance at each start. It
  // is a member because the inner sink goes on pulling after Start returns.
  void Start(sound::Feed& feed, sound::Tap* tap) override {
    limited_.feed = &feed;
    limited_.left = limit_;
    inner_.Start(limited_, tap);
  }
  void Stop() override { inner_.Stop(); }
  std::uint64_t Played() const override { return inner_.Played(); }
  sound::SinkState State() const override {
    // Failure follows from frames played, so it shows only once the whole allowance has been
    // heard.
    return inner_.Played() >= limit_ ? sound::SinkState::kFailed : inner_.State();
  }

 private:
  static constexpr auto kCatchUp = std::chrono::seconds(20);
  struct Limited final : sound::Feed {
    sound::Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration wait) override {
      // With the allowance spent, the real feed is not touched, so the frames after the limit are
      // still there for the next sink.
      if (left == 0) return {};
      // Asks for no more than what is left: 4096 frames wanted with 1000 left pulls 1000. Only the
      // frames really delivered are then taken off.
      const sound::Pulled got = feed->Pull(out, std::min<std::uint64_t>(frames, left), wait);
      left -= got.frames;
      return got;
    }
    sound::Feed* feed = nullptr;
    std::uint64_t left = 0;
  };
  sound::NullSink inner_;
  const std::uint64_t limit_;
  Limited limited_;
};

// The card is tried again at once, and is not there any more.
TEST_F(CdFaults, ASinkThatFailsIsReplacedByTheNullSinkWithoutLosingThePlace) {
  // Takes the listener off the old output before that is replaced; it goes onto the new one below.
  output->SetTap(nullptr);
  int opened = 0;
  output = std::make_unique<sound::Output>(
      clock,
      [this, &opened](std::string* why) -> std::unique_ptr<sound::Sink> {
        // Only the first opening succeeds. The attempt after the failure gets "no card", which
        // brings in the null sink.
        if (opened++ == 0) return std::make_unique<UnpluggedSink>(clock, 100000);
        *why = "no card";
        return nullptr;
      },
      kCatchUp);
  output->SetTap(&heard);
  UseDrives(WriteCueBin(dir, "disc", kDisc));
  ASSERT_EQ(device->Open('D'), 0u);

  ::testing::internal::CaptureStderr();
  ASSERT_EQ(device->Play(Recorder()), 0u);
  // 100000 frames last about 2.27 seconds, so at 2.4 seconds the card has failed and the play must
  // already be on the null sink.
  Advance(2400);
  EXPECT_TRUE(output->OnNullSink());
  EXPECT_EQ(device->Mode().value, MCI_MODE_PLAY);
  Advance(30000);
  const std::string err = ::testing::internal::GetCapturedStderr();

  // Every frame once, in order, across the change of sink.
  EXPECT_EQ(heard.runs, (std::vector<Listener::Run>{{0, kDiscFrames, false}}));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  // One line covers the whole change: the failed reopening adds none of its own.
  EXPECT_EQ(Occurrences(err, "\n"), 1) << err;
  EXPECT_EQ(Occurrences(err, "sound output test card failed while playing; playing silently"), 1)
      << err;
}

// A way out under a name of its own, the sound server's or not, that plays
// on the clock and holds nothing.
class NamedSink final : public sound::Sink {
 public:
  NamedSink(timing::Scheduler& clock, std::string name, bool served)
      : inner_(clock, kCatchUp), name_(std::move(name)), served_(served) {}
  std::string Name() const override { return name_; }
  void Start(sound::Feed& feed, sound::Tap* tap) override { inner_.Start(feed, tap); }
  void Stop() override { inner_.Stop(); }
  std::uint64_t Played() const override { return inner_.Played(); }
  sound::SinkState State() const override { return inner_.State(); }
  // The watch in the next test reads this to tell whether the play is already on the server.
  bool Served() const override { return served_; }

 private:
  static constexpr auto kCatchUp = std::chrono::seconds(20);
  sound::NullSink inner_;
  const std::string name_;
  const bool served_;
};

// The sound server comes while the disc plays through ALSA: the play moves
// to it, from the frame last heard.
TEST_F(CdFaults, APlayMovesToABetterWayOutThatComesWithoutLosingThePlace) {
  output->SetTap(nullptr);
  int opened = 0;
  bool server_there = false;
  output = std::make_unique<sound::Output>(
      clock,
      [this, &opened](std::string*) -> std::unique_ptr<sound::Sink> {
        // False for the first opening and true for later ones, so the play starts on "ALSA
        // default" and a second opening gives "Server".
        const bool served = opened++ > 0;
        return std::make_unique<NamedSink>(clock, served ? "Server" : "ALSA default", served);
      },
      kCatchUp);
  // Asks for a move only while an unserved sink plays and the server is there. After the move the
  // playing sink is served, so the answer turns false and the output stays put.
  output->SetWatch([&](const sound::Sink* playing) {
    return playing != nullptr && !playing->Served() && server_there;
  });
  output->SetTap(&heard);
  UseDrives(WriteCueBin(dir, "disc", kDisc));
  ASSERT_EQ(device->Open('D'), 0u);

  ::testing::internal::CaptureStderr();
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(2000);
  EXPECT_EQ(output->SinkName(), "ALSA default");
  server_there = true;
  // The server appears 2 seconds into a 9.4 second disc, and the output has 1.5 seconds to notice
  // it and move.
  Advance(1500);
  EXPECT_EQ(output->SinkName(), "Server");
  EXPECT_EQ(device->Mode().value, MCI_MODE_PLAY);
  Advance(30000);
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(heard.runs, (std::vector<Listener::Run>{{0, kDiscFrames, false}}));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  // One opening for the start and one for the move. A third would mean the output kept switching.
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(err, "quorvane-cdplayer: sound output now Server\n");
}

// A pause keeps the server's stream (corked) and the resume plays on it,
// from where the pause was.
TEST_F(CdFaults, APauseKeepsTheServersStreamAndTheResumePlaysOnIt) {
  output->SetTap(nullptr);
  int opened = 0;
  output = std::make_unique<sound::Output>(
      clock,
      [this, &opened](std::string*) {
        // Counts every stream opened, which is how the test tells a kept stream from a new one.
        ++opened;
        return std::make_unique<NamedSink>(clock, "Server", true);
      },
      kCatchUp);
  output->SetTap(&heard);
  UseDrives(WriteCueBin(dir, "disc", kDisc));
  ASSERT_EQ(device->Open('D'), 0u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(3000);
  ASSERT_EQ(device->Pause(), 0u);
  EXPECT_EQ(device->Mode().value, MCI_MODE_PAUSE);
  // The paused second must leave no trace in heard: silence, or a repeated or lost frame at the
  // resume, would split the single run expected below.
  Advance(1000);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  EXPECT_EQ(opened, 1) << "the resume opened another stream";
  EXPECT_EQ(heard.runs, (std::vector<Listener::Run>{{0, kDiscFrames, false}}));
}

TEST_F(CdFaults, WithoutASoundCardTheNullSinkPlaysAndSaysSoOnce) {
  output->SetTap(nullptr);
  output = std::make_unique<sound::Output>(
      clock,
      [](std::string* why) -> std::unique_ptr<sound::Sink> {
        *why = "no card";
        // Every opening fails, so both plays run on the null sink from their first frame.
        return nullptr;
      },
      kCatchUp);
  output->SetTap(&heard);
  UseDrives(WriteCueBin(dir, "disc", kDisc));
  ASSERT_EQ(device->Open('D'), 0u);

  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    // The first play leaves the disc at its end, so the second needs this to start from frame 0
    // again.
    ASSERT_EQ(device->SeekToStart(), 0u);
    ASSERT_EQ(device->Play(Recorder()), 0u);
    Advance(30000);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Compared whole, so a second complaint from the second play would fail the test.
  EXPECT_EQ(err, "quorvane-cdplayer: no sound output (no card); playing silently\n");
  // Both plays were heard in full, 829080 frames: the null sink feeds the tap as a card would.
  EXPECT_EQ(heard.Total(), 2 * kDiscFrames);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].code, MCI_NOTIFY_SUCCESSFUL);
}

}  // namespace
}  // namespace cdaudio::testing
