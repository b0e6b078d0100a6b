// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "CountingFeed.h"
#include "FakeDesktop.h"
#include "FakeRecorder.h"
#include "audio/AudioIO.h"
#include "audio/LevelMeter.h"
#include "platform/recorder/RecorderTap.h"
#include "platform/sound/NullSink.h"
#include "platform/sound/Output.h"
#include "toolkit/Form.h"
#include "toolkit/Messages.h"

using namespace tk;
using audio_test::FakeRecorder;

namespace {

// The main window owns the capture; `AudioIn` is its field, and the
// notices reach the component through it.
class AudioCapture : public ::testing::Test, public tk::testing::ToolkitFixture {
 protected:
  AudioCapture() {
    form = new TForm(app);
    auto fake = std::make_unique<FakeRecorder>();
    recorder = fake.get();
    AudioIn = new TAudioIn(form, std::move(fake));
    // The main window's settings, in its order.
    AudioIn->SetBufferSize(8096);
    AudioIn->SetFrameRate(44100);
    AudioIn->SetStereo(true);
    AudioIn->OnBufferFilled = [this](void* buffer, std::int32_t& size) {
      seen.push_back(buffer);
      sizes.push_back(size);
      firsts.push_back(static_cast<std::int16_t*>(buffer)[0]);
      size = 1;  // must not stick
      return recycle;
    };
  }

  bool Start() { return AudioIn->StartCapture(&AudioIn); }

  // Hands back the oldest queued buffer and lets the main thread deal with it.
  void Fill(std::int16_t value = 0) {
    ASSERT_TRUE(recorder->Fill(value));
    ProcessMessages();
  }

  // Records Capturing() as each data notice is handled.
  void ProbeEachNotice() {
    probe = AllocateHWnd([this](TMessage&) { probed.push_back(AudioIn->Capturing()); });
    recorder->after_notice = [this](sound::Notice n) {
      if (n == sound::Notice::kData) PostMessage(probe, WM_USER, 0, 0);
    };
  }

  TForm* form;
  TAudioIn* AudioIn;
  FakeRecorder* recorder;
  bool recycle = true;
  std::vector<void*> seen;
  std::vector<std::int32_t> sizes;
  std::vector<std::int16_t> firsts;
  HWND probe = 0;
  std::vector<bool> probed;
};

// Format arithmetic

TEST(AudioFormat, DefaultsAfterCreate) {
  tk::testing::ToolkitFixture fx;
  TAudioIO io(fx.app);
  EXPECT_EQ(io.BufferSize(), 8192);
  EXPECT_EQ(io.NumBuffers(), 4);
  EXPECT_EQ(io.FrameRate(), 22050);
  EXPECT_FALSE(io.Stereo());
  EXPECT_EQ(io.Quantization(), 16);
  EXPECT_EQ(io.WaveDevice(), -1);
  EXPECT_EQ(io.WaveFormat().blockAlign, 2);
  EXPECT_EQ(io.WaveFormat().bytesPerSecond, 44100u);
  EXPECT_FALSE(io.Capturing());
  EXPECT_EQ(io.LastError(), "");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(io.BufferCapacity(i), 8192) << i;
}

TEST(AudioFormat, MainWindowSettings) {
  tk::testing::ToolkitFixture fx;
  TAudioIO io(fx.app);
  io.SetBufferSize(8096);
  io.SetFrameRate(44100);
  io.SetStereo(true);
  EXPECT_EQ(io.WaveFormat().blockAlign, 4);
  EXPECT_EQ(io.WaveFormat().bytesPerSecond, 176400u);
  EXPECT_EQ(io.BufferSize(), 8096);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(io.BufferCapacity(i), 8096) << i;
}

TEST(AudioFormat, BufferSizeIsAtLeast512AndWholeFrames) {
  tk::testing::ToolkitFixture fx;
  TAudioIO io(fx.app);
  io.SetBufferSize(100);
  EXPECT_EQ(io.RequestedSize(), 512);
  EXPECT_EQ(io.BufferSize(), 512);
  io.SetStereo(true);
  io.SetBufferSize(8191);
  EXPECT_EQ(io.RequestedSize(), 8191);
  EXPECT_EQ(io.BufferSize(), 8188);
  // A later format change works from the requested size again.
  io.SetQuantization(8);
  EXPECT_EQ(io.BufferSize(), 8190);
  io.SetStereo(false);
  EXPECT_EQ(io.BufferSize(), 8191);
}

TEST(AudioFormat, NumBuffersAndQuantizationClamp) {
  tk::testing::ToolkitFixture fx;
  TAudioIO io(fx.app);
  const std::pair<int, int> buffers[] = {{0, 2}, {-5, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {9, 4}};
  for (auto [in, out] : buffers) {
    io.SetNumBuffers(in);
    EXPECT_EQ(io.NumBuffers(), out) << in;
  }
  const std::pair<int, int> bits[] = {{0, 8},   {4, 8},   {8, 8},  {9, 16},
                                      {12, 16}, {16, 16}, {32, 16}};
  for (auto [in, out] : bits) {
    io.SetQuantization(std::uint16_t(in));
    EXPECT_EQ(io.Quantization(), out) << in;
    EXPECT_EQ(io.WaveFormat().blockAlign, out / 8) << in;
  }
}

TEST(AudioFormat, EverySlotInUseHoldsABufferOfTheEffectiveSize) {
  tk::testing::ToolkitFixture fx;
  TAudioIO io(fx.app);
  io.SetNumBuffers(2);
  io.SetStereo(true);
  io.SetBufferSize(8191);  // allocates two buffers, effective 8188
  EXPECT_EQ(io.BufferCapacity(2), 0);
  io.SetNumBuffers(4);
  io.SetQuantization(8);
  io.SetStereo(false);  // effective 8191 now
  for (int i = 0; i < 4; ++i)
    EXPECT_GE(io.BufferCapacity(i), io.BufferSize()) << i;
}

// Capture states on the fake recorder

TEST_F(AudioCapture, StartOpensPreparesStartsAndQueuesEveryBuffer) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(AudioIn->Capturing());
  EXPECT_TRUE(AudioIn->DeviceOpen());
  EXPECT_EQ(AudioIn->QueuedCount(), 4);
  const std::vector<std::string> calls = {"open",  "prepare", "prepare", "prepare", "prepare",
                                          "start", "add",     "add",     "add",     "add"};
  EXPECT_EQ(recorder->calls, calls);
  EXPECT_EQ(recorder->opened_device, -1);
  EXPECT_EQ(recorder->format.channels, 2);
  EXPECT_EQ(recorder->format.frameRate, 44100u);
  EXPECT_EQ(recorder->format.bits, 16);
  EXPECT_EQ(recorder->format.blockAlign, 4);
  EXPECT_EQ(recorder->format.bytesPerSecond, 176400u);
  ASSERT_EQ(recorder->queue.size(), 4u);
  for (auto* b : recorder->queue) {
    EXPECT_EQ(b->length, 8096u);
    EXPECT_NE(b->data, nullptr);
  }
}

TEST_F(AudioCapture, AlreadyOpen) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Start());
  EXPECT_EQ(AudioIn->LastError(), "Wave Input device is already open");
  // The capture that runs is not disturbed.
  EXPECT_TRUE(AudioIn->Capturing());
  EXPECT_EQ(AudioIn->QueuedCount(), 4);
  Fill();
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(AudioCapture, BuffersComeInQueueOrderWithTheEffectiveSize) {
  ASSERT_TRUE(Start());
  std::vector<void*> queued;
  for (auto* b : recorder->queue)
    queued.push_back(b->data);
  for (int i = 0; i < 8; ++i)
    Fill(std::int16_t(i));
  ASSERT_EQ(seen.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(seen[i], queued[i % 4]) << i;
    EXPECT_EQ(sizes[i], 8096) << i;
    EXPECT_EQ(firsts[i], std::int16_t(i)) << i;
  }
  EXPECT_EQ(AudioIn->QueuedCount(), 4);
  EXPECT_TRUE(AudioIn->Capturing());
}

TEST_F(AudioCapture, HandlerReturningFalseDrainsAndCloses) {
  recycle = false;
  ASSERT_TRUE(Start());
  for (int i = 0; i < 3; ++i) {
    Fill();
    EXPECT_TRUE(AudioIn->Capturing()) << i;
    EXPECT_TRUE(AudioIn->DeviceOpen()) << i;
  }
  Fill();
  EXPECT_FALSE(AudioIn->Capturing());
  EXPECT_FALSE(AudioIn->DeviceOpen());
  EXPECT_FALSE(recorder->open);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(recorder->Count("add"), 4);
}

TEST_F(AudioCapture, WithoutHandlerEveryBufferIsRecycled) {
  AudioIn->OnBufferFilled = nullptr;
  ASSERT_TRUE(Start());
  for (int i = 0; i < 10; ++i)
    Fill();
  EXPECT_EQ(recorder->Count("add"), 14);
  EXPECT_EQ(recorder->queue.size(), 4u);
  EXPECT_TRUE(AudioIn->Capturing());
}

TEST_F(AudioCapture, StopWhenDrainedCallsNoHandlerAndCapturesUntilTheLastIsBack) {
  ASSERT_TRUE(Start());
  Fill();
  ProbeEachNotice();
  AudioIn->StopWhenDrained();
  EXPECT_TRUE(AudioIn->Capturing());
  for (int i = 0; i < 4; ++i)
    Fill();
  EXPECT_EQ(probed, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_FALSE(AudioIn->DeviceOpen());
  EXPECT_FALSE(recorder->open);
  EXPECT_EQ(recorder->Count("add"), 5);
}

TEST_F(AudioCapture, StopNowThenTheLateBuffers) {
  ASSERT_TRUE(Start());
  ProbeEachNotice();
  AudioIn->StopNow();
  // Stopped at once: the recorder was reset and closed.
  EXPECT_FALSE(AudioIn->Capturing());
  EXPECT_FALSE(AudioIn->DeviceOpen());
  EXPECT_FALSE(recorder->open);
  EXPECT_TRUE(recorder->queue.empty());
  const int closes = recorder->Count("close");
  // The buffers the reset returned still arrive, one notice each: none is
  // delivered or queued again, Capturing reads True until the last, which
  // closes the (closed) device once more.
  ProcessMessages();
  EXPECT_EQ(probed, (std::vector<bool>{true, true, true, false}));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(recorder->Count("add"), 4);
  EXPECT_EQ(recorder->Count("close"), closes + 1);
  EXPECT_FALSE(AudioIn->Capturing());
}

TEST_F(AudioCapture, RestartBeforeTheLateBuffersArriveIsNotDisturbedByThem) {
  ASSERT_TRUE(Start());
  AudioIn->StopNow();
  ASSERT_TRUE(Start());
  ProcessMessages();  // the four buffers of the first open come back now
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(AudioIn->Capturing());
  EXPECT_EQ(AudioIn->QueuedCount(), 4);
  EXPECT_EQ(recorder->queue.size(), 4u);
  for (int i = 0; i < 6; ++i)
    Fill();
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(AudioIn->QueuedCount(), 4);
}

// A buffer the recorder hands back from its own clock is dealt with there
// and then, without a message per buffer; one that comes while notices of
// an earlier call still wait in the queue is handled after them.
TEST_F(AudioCapture, ABufferIsHandledAtOnceUnlessEarlierNoticesWait) {
  std::vector<std::string> events;
  AudioIn->OnStart = [&](TObject*) { events.push_back("start"); };
  auto handler = AudioIn->OnBufferFilled;
  AudioIn->OnBufferFilled = [&](void* buffer, std::int32_t& size) {
    events.push_back("data " + std::to_string(static_cast<std::int16_t*>(buffer)[0]));
    return handler(buffer, size);
  };
  ASSERT_TRUE(Start());
  ProcessMessages();
  ASSERT_TRUE(recorder->Fill(1));
  EXPECT_EQ(events, (std::vector<std::string>{"start", "data 1"}));
  EXPECT_FALSE(MessageQueue::Instance().HasPending());
  EXPECT_EQ(AudioIn->QueuedCount(), 4);

  // Restarted before the four buffers the stop handed back, and the new
  // open's notice, were handled: the next buffer waits behind them.
  AudioIn->StopNow();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(recorder->Fill(2));
  EXPECT_EQ(events.size(), 2u);
  ProcessMessages();
  ASSERT_TRUE(recorder->Fill(3));
  EXPECT_EQ(events, (std::vector<std::string>{"start", "data 1", "start", "data 2", "data 3"}));
  EXPECT_EQ(AudioIn->QueuedCount(), 4);
  EXPECT_TRUE(AudioIn->Capturing());
}

TEST_F(AudioCapture, OpenFailureLeavesTheDeviceAloneAndTellsWhy) {
  recorder->fail_open = sound::kRecordBadDevice;
  EXPECT_FALSE(Start());
  EXPECT_EQ(AudioIn->LastError(), sound::RecorderErrorText(sound::kRecordBadDevice));
  EXPECT_FALSE(AudioIn->Capturing());
  EXPECT_FALSE(AudioIn->DeviceOpen());
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"open"});
}

TEST_F(AudioCapture, PrepareAndStartFailuresClose) {
  recorder->fail_prepare = sound::kRecordBadBuffer;
  EXPECT_FALSE(Start());
  EXPECT_EQ(AudioIn->LastError(), sound::RecorderErrorText(sound::kRecordBadBuffer));
  EXPECT_FALSE(AudioIn->DeviceOpen());
  EXPECT_FALSE(recorder->open);

  recorder->fail_prepare = 0;
  recorder->fail_start = sound::kRecordNotOpen;
  EXPECT_FALSE(Start());
  EXPECT_EQ(AudioIn->LastError(),
            "Error starting wave record: " + sound::RecorderErrorText(sound::kRecordNotOpen));
  EXPECT_FALSE(AudioIn->DeviceOpen());
  EXPECT_FALSE(AudioIn->Capturing());
  EXPECT_FALSE(recorder->open);

  recorder->fail_start = 0;
  EXPECT_TRUE(Start());
}

TEST_F(AudioCapture, AddFailureAtStartClosesAndCountsTheQueuedOnesBack) {
  recorder->fail_add_after = 2;
  ProbeEachNotice();
  EXPECT_FALSE(Start());
  EXPECT_EQ(AudioIn->LastError(), sound::RecorderErrorText(sound::kRecordBadBuffer));
  EXPECT_FALSE(AudioIn->DeviceOpen());
  ProcessMessages();
  EXPECT_EQ(probed, (std::vector<bool>{true, false}));
  EXPECT_TRUE(seen.empty());
}

TEST_F(AudioCapture, FailedRequeueWindsDown) {
  recorder->fail_add_after = 4;
  ASSERT_TRUE(Start());
  Fill();
  EXPECT_EQ(AudioIn->LastError(), sound::RecorderErrorText(sound::kRecordBadBuffer));
  EXPECT_TRUE(AudioIn->Capturing());
  for (int i = 0; i < 3; ++i)
    Fill();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_FALSE(AudioIn->Capturing());
  EXPECT_FALSE(AudioIn->DeviceOpen());
}

TEST_F(AudioCapture, HandlerThatThrowsWindsTheCaptureDown) {
  AudioIn->OnBufferFilled = [](void*, std::int32_t&) -> bool {
    throw std::runtime_error("meter broke");
  };
  ASSERT_TRUE(Start());
  for (int i = 0; i < 4; ++i)
    Fill();
  EXPECT_EQ(desktop.boxes.size(), 4u);
  EXPECT_EQ(desktop.boxes.front().text, "meter broke");
  EXPECT_FALSE(AudioIn->DeviceOpen());
  EXPECT_FALSE(AudioIn->Capturing());
  // And it can start again.
  AudioIn->OnBufferFilled = nullptr;
  EXPECT_TRUE(Start());
}

TEST_F(AudioCapture, OpenAndCloseNoticesReachOnStartAndOnStop) {
  std::vector<std::string> events;
  AudioIn->OnStart = [&](TObject* sender) {
    EXPECT_EQ(sender, AudioIn->CallBackWin());
    events.push_back("start");
  };
  AudioIn->OnStop = [&](TObject* sender) {
    EXPECT_EQ(sender, AudioIn->CallBackWin());
    events.push_back("stop");
  };
  ASSERT_TRUE(Start());
  EXPECT_TRUE(events.empty());  // posted, not called from inside the start
  ProcessMessages();
  AudioIn->StopNow();
  ProcessMessages();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "stop"}));
}

TEST_F(AudioCapture, NotificationWindowIsAHiddenChildOfTheOwner) {
  ASSERT_TRUE(Start());
  TCallBackWinIn* win = AudioIn->CallBackWin();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->Parent(), form);
  EXPECT_FALSE(win->Visible());
  AudioIn->StopNow();
  ProcessMessages();
  ASSERT_TRUE(Start());
  EXPECT_EQ(AudioIn->CallBackWin(), win);
}

TEST_F(AudioCapture, NoticesFollowTheReferencedVariable) {
  ASSERT_TRUE(Start());
  TAudioIn* held = AudioIn;
  AudioIn = nullptr;  // the window's field no longer names it
  recorder->Fill(0);
  ProcessMessages();
  EXPECT_TRUE(seen.empty());
  AudioIn = held;
}

TEST_F(AudioCapture, NewBufferSizeStopsTheCaptureBeforeFreeingItsBuffers) {
  ASSERT_TRUE(Start());
  AudioIn->SetBufferSize(16384);
  EXPECT_TRUE(recorder->queue.empty());
  EXPECT_FALSE(recorder->open);
  EXPECT_FALSE(AudioIn->DeviceOpen());
  ProcessMessages();
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(Start());
  EXPECT_EQ(recorder->queue.front()->length, 16384u);
}

TEST_F(AudioCapture, WithoutRecorderStartFails) {
  TAudioIn* none = new TAudioIn(form, nullptr);
  EXPECT_FALSE(none->StartCapture(&none));
  EXPECT_EQ(none->LastError(), sound::RecorderErrorText(sound::kRecordBadDevice));
  EXPECT_FALSE(none->Capturing());
}

TEST(AudioCaptureLifetime, DestroyingWhileCapturingTakesTheBuffersBackFirst) {
  tk::testing::ToolkitFixture fx;
  // Seen by the recorder as it goes, which is before the buffers are freed.
  struct Recorder : FakeRecorder {
    std::size_t* left;
    explicit Recorder(std::size_t* l) : left(l) {}
    ~Recorder() override { *left = queue.size(); }
  };
  std::size_t left = 99;
  auto* audio = new TAudioIn(fx.app, std::make_unique<Recorder>(&left));
  ASSERT_TRUE(audio->StartCapture(&audio));
  delete audio;
  EXPECT_EQ(left, 0u);
  fx.ProcessMessages();  // the notices of the reset find no window and are dropped
}

// The capture on the program's recorder, on the virtual clock, hearing a
// "sink" that plays a steady tone in the first channel every 10 ms.
TEST(AudioCaptureOnTap, FollowsWhatIsHeardAtTheRecordingRate) {
  tk::testing::ToolkitFixture fx;
  sound::RecorderTap tap;
  TAudioIn* audio = new TAudioIn(fx.app, sound::CreateRecorder(fx.scheduler, tap));
  audio->SetBufferSize(8096);
  audio->SetFrameRate(44100);
  audio->SetStereo(true);
  std::vector<TMeterLevels> readings;
  std::vector<timing::Duration> times;
  audio->OnBufferFilled = [&](void* buffer, std::int32_t& size) {
    readings.push_back(MeterLevels(buffer, size));
    times.push_back(fx.scheduler.Now());
    return true;
  };
  std::vector<std::int16_t> block(441 * 2);
  for (std::size_t i = 0; i < block.size(); i += 2)
    block[i] = 20000;
  bool playing = true;
  const auto sink = fx.scheduler.StartTimer(timing::Millis(10), [&] {
    if (playing) tap.Heard(block.data(), 441);
  });

  ASSERT_TRUE(audio->StartCapture(&audio));
  fx.Advance(1000);
  // 2024 frames each: the 21st buffer is full at 963.8 ms, the 22nd at 1009.7.
  ASSERT_EQ(readings.size(), 21u);
  EXPECT_EQ(times.front(), timing::Millis(46));
  EXPECT_EQ(times.back(), timing::Millis(964));
  TMeterLevels tone;
  tone.RBar.fill(4);
  for (std::size_t i = 0; i < readings.size(); ++i)
    EXPECT_EQ(readings[i], tone) << i;

  // Nothing heard: the recorder goes on, with silence.
  playing = false;
  fx.Advance(200);  // lets what was heard drain
  readings.clear();
  fx.Advance(1000);
  EXPECT_GE(readings.size(), 21u);
  for (const auto& r : readings)
    EXPECT_EQ(r, TMeterLevels{});

  audio->StopNow();
  readings.clear();
  fx.Advance(1000);
  EXPECT_TRUE(readings.empty());
  EXPECT_FALSE(audio->Capturing());
  fx.scheduler.StopTimer(sink);
  delete audio;
}

// The capture on the program's null sink, which takes its sound twice a
// second and hands the tap what has played when the recorder reads: every
// buffer comes once, in order, each the 2024 frames after the one before,
// the moment its last frame has played.
TEST(AudioCaptureOnTap, EveryBufferOfTheProgramsSinkComesOnceInOrderOnTime) {
  tk::testing::ToolkitFixture fx;
  sound::testing::CountingFeed feed;
  sound::RecorderTap tap;
  sound::Output output(fx.scheduler, nullptr, {}, sound::NullSink::kProgramTick);
  output.SetTap(&tap);
  output.Start(feed);
  TAudioIn* audio = new TAudioIn(fx.app, sound::CreateRecorder(fx.scheduler, tap));
  audio->SetBufferSize(8096);
  audio->SetFrameRate(44100);
  audio->SetStereo(true);
  std::vector<int> firsts;
  std::vector<std::int64_t> at_ms;
  audio->OnBufferFilled = [&](void* buffer, std::int32_t&) {
    firsts.push_back(static_cast<std::int16_t*>(buffer)[0]);
    at_ms.push_back(std::chrono::duration_cast<timing::Millis>(fx.scheduler.Now()).count());
    return true;
  };
  ASSERT_TRUE(audio->StartCapture(&audio));
  fx.Advance(3000);
  // 2024 frames at 44.1 kHz: 65 buffers full within three seconds.
  ASSERT_EQ(firsts.size(), 65u);
  for (std::size_t n = 0; n < firsts.size(); ++n) {
    EXPECT_EQ(firsts[n], sound::testing::CountingFeed::SampleOf(2024 * n)) << "buffer " << n;
    const std::int64_t full_us = (2024 * std::int64_t(n + 1) * 1'000'000 + 44099) / 44100;
    EXPECT_EQ(at_ms[n], (full_us + 999) / 1000) << "buffer " << n;
  }
  audio->StopNow();
  output.Stop();
  delete audio;
}

}  // namespace
