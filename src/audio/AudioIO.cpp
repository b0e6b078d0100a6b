// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AudioIO.h"

#include <algorithm>
#include <new>

#include "toolkit/Application.h"
#include "toolkit/Messages.h"

using namespace tk;

namespace {
// Counts a call into the recorder while it runs.
class InRecorder {
 public:
  explicit InRecorder(int& depth) : depth_(depth) { ++depth_; }
  ~InRecorder() { --depth_; }
  InRecorder(const InRecorder&) = delete;
  InRecorder& operator=(const InRecorder&) = delete;

 private:
  int& depth_;
};
}  // namespace

// TAudioIO

TAudioIO::TAudioIO(TComponent* owner) : TComponent(owner) {
  FWaveFormat.channels = 1;
  FWaveFormat.bits = 16;
  FWaveFormat.frameRate = 22050;
  UpdateFormat();
  AllocBuffers();
}

TAudioIO::~TAudioIO() {
  FreeBuffers();
}

void TAudioIO::UpdateFormat() {
  FWaveFormat.blockAlign = std::uint16_t(FWaveFormat.bits / 8 * FWaveFormat.channels);
  FWaveFormat.bytesPerSecond = FWaveFormat.blockAlign * FWaveFormat.frameRate;
  FBufferSize = FRequestedSize - FRequestedSize % FWaveFormat.blockAlign;
}

void TAudioIO::SetBufferSize(int size) {
  if (HoldsBuffers()) StopNow();
  FRequestedSize = std::max(size, 512);
  UpdateFormat();
  FreeBuffers();
  AllocBuffers();
}

void TAudioIO::SetNumBuffers(int count) {
  FNumBuffers = std::clamp(count, 2, kMaxBuffers);
  // Slots past the old count may never have had a buffer. A failure frees
  // nothing: the recorder may hold the others.
  for (int i = 0; i < FNumBuffers; ++i) {
    if (!FBuffers[std::size_t(i)] && !AllocBuffer(i)) return;
  }
}

void TAudioIO::SetFrameRate(int rate) {
  FWaveFormat.frameRate = std::uint32_t(rate);
  UpdateFormat();
}

void TAudioIO::SetStereo(bool stereo) {
  FWaveFormat.channels = stereo ? 2 : 1;
  UpdateFormat();
}

void TAudioIO::SetQuantization(std::uint16_t bits) {
  FWaveFormat.bits = bits > 8 ? 16 : 8;
  UpdateFormat();
}

int TAudioIO::BufferCapacity(int i) const {
  if (i < 0 || i >= kMaxBuffers || !FBuffers[std::size_t(i)]) return 0;
  return FBufferBytes[std::size_t(i)];
}

bool TAudioIO::AllocBuffer(int slot) {
  const auto i = std::size_t(slot);
  FBuffers[i].reset(new (std::nothrow) std::uint8_t[std::size_t(FRequestedSize)]);
  if (!FBuffers[i]) {
    FLastError = "Error allocating wave buffer memory";
    return false;
  }
  FBufferBytes[i] = FRequestedSize;
  FHeaders[i].data = FBuffers[i].get();
  return true;
}

bool TAudioIO::AllocBuffers() {
  for (int i = 0; i < FNumBuffers; ++i) {
    if (!AllocBuffer(i)) {
      FreeBuffers();
      return false;
    }
  }
  return true;
}

bool TAudioIO::FreeBuffers() {
  bool freed = false;
  for (std::size_t i = 0; i < FBuffers.size(); ++i) {
    if (!FBuffers[i]) continue;
    FBuffers[i].reset();
    FBufferBytes[i] = 0;
    FHeaders[i].data = nullptr;
    freed = true;
  }
  return freed;
}

bool TAudioIO::InitHeaders() {
  UpdateFormat();
  for (int i = 0; i < FNumBuffers; ++i) {
    sound::RecordBuffer& h = FHeaders[std::size_t(i)];
    h = sound::RecordBuffer{};
    h.data = FBuffers[std::size_t(i)].get();
    h.length = std::uint32_t(FBufferSize);
  }
  return true;
}

void TAudioIO::StopNow() {
  FCapturing = false;
  FAccepting = false;
}

void TAudioIO::StopWhenDrained() {
  FAccepting = false;
}

// TCallBackWinIn

TCallBackWinIn::TCallBackWinIn(TComponent* owner, TAudioIn** audioRef)
    : TWinControl(owner), FAudioRef(audioRef) {
  SetVisible(false);
  SetBounds(0, 0, 0, 0);
}

void TCallBackWinIn::WndProc(TMessage& message) {
  switch (message.Msg) {
    case MM_WIM_OPEN:
    case MM_WIM_CLOSE:
    case MM_WIM_DATA:
      if (FWaiting > 0) --FWaiting;
      Notice(message);
      break;
    default:
      TWinControl::WndProc(message);
      break;
  }
}

void TCallBackWinIn::Notice(const TMessage& message) {
  switch (message.Msg) {
    case MM_WIM_OPEN:
      if (TAudioIn* a = Target(); a && a->OnStart) a->OnStart(this);
      break;
    case MM_WIM_CLOSE:
      if (TAudioIn* a = Target(); a && a->OnStop) a->OnStop(this);
      break;
    case MM_WIM_DATA:
      WimData(message.WParam, reinterpret_cast<sound::RecordBuffer*>(message.LParam));
      break;
    default:
      break;
  }
}

void TCallBackWinIn::WimData(std::uintptr_t open, sound::RecordBuffer* buffer) {
  TAudioIn* a = Target();
  // A buffer of an earlier open came back after a new one began: the reset
  // that returned it has already been dealt with, and the count is the new
  // open's.
  if (a == nullptr || buffer == nullptr || open != a->FOpenCount) return;
  a->Returned(*buffer);
}

// TAudioIn

TAudioIn::TAudioIn(TComponent* owner, std::unique_ptr<sound::Recorder> recorder)
    : TAudioIO(owner), FRecorder(std::move(recorder)) {}

TAudioIn::~TAudioIn() {
  // The buffers are freed next; the recorder must have let go of them.
  if (FDeviceOpen) StopNow();
}

std::string TAudioIn::WaveInErrorText(int code) {
  return sound::RecorderErrorText(code);
}

bool TAudioIn::StartCapture(TAudioIn** AudioRef) {
  if (!OpenDevice(AudioRef != nullptr ? AudioRef : &FSelf)) return false;
  return BeginRecording();
}

bool TAudioIn::OpenDevice(TAudioIn** AudioRef) {
  if (FDeviceOpen) {
    FLastError = "Wave Input device is already open";
    return false;
  }
  FNextBuffer = 0;
  if (FCallBackWin == nullptr) {
    FCallBackWin = new TCallBackWinIn(this, AudioRef);
    if (auto* parent = dynamic_cast<TWinControl*>(Owner())) FCallBackWin->SetParent(parent);
  }
  FCallBackWin->FAudioRef = AudioRef;
  const std::uintptr_t open = ++FOpenCount;
  const HWND wnd = FCallBackWin->Handle();
  auto notify = [this, wnd, open](sound::Notice notice, sound::RecordBuffer* buffer) {
    Notify(wnd, open, notice, buffer);
  };
  int code = sound::kRecordBadDevice;
  if (FRecorder) {
    InRecorder in(FInRecorder);
    code = FRecorder->Open(FWaveDevice, FWaveFormat, notify);
  }
  if (code != sound::kRecordOk) {
    FLastError = WaveInErrorText(code);
    return false;
  }
  FDeviceOpen = true;
  InitHeaders();
  for (int i = 0; i < FNumBuffers; ++i) {
    InRecorder in(FInRecorder);
    if (const int err = FRecorder->Prepare(FHeaders[std::size_t(i)]); err != sound::kRecordOk) {
      FLastError = WaveInErrorText(err);
      CloseDevice();
      return false;
    }
  }
  FQueuedCount = 0;
  FAccepting = true;
  FCapturing = true;
  return true;
}

void TAudioIn::Notify(HWND wnd, std::uintptr_t open, sound::Notice notice,
                      sound::RecordBuffer* buffer) {
  // The window may have gone with its parent before this component.
  if (!MessageQueue::Instance().IsWindow(wnd)) return;
  const std::uint32_t msg = notice == sound::Notice::kOpen    ? MM_WIM_OPEN
                            : notice == sound::Notice::kClose ? MM_WIM_CLOSE
                                                              : MM_WIM_DATA;
  const auto lparam = reinterpret_cast<std::intptr_t>(buffer);
  TCallBackWinIn* win = FCallBackWin;
  // A buffer the recorder hands back from its own clock, with nothing of
  // ours still queued for the window, is handled at once: the same order
  // as through the queue, without a message per buffer. A notice given
  // inside a call into the recorder (an open, a reset) is posted, so that
  // it is handled after that call, as a driver's is.
  if (msg == MM_WIM_DATA && FInRecorder == 0 && win->FWaiting == 0) {
    const TMessage m{msg, open, lparam, 0};
    auto handle = [win, &m] { win->Notice(m); };
    if (Application != nullptr) {
      Application->Guard(handle);
    } else {
      handle();
    }
    return;
  }
  if (PostMessage(wnd, msg, open, lparam)) ++win->FWaiting;
}

bool TAudioIn::BeginRecording() {
  int code = sound::kRecordOk;
  {
    InRecorder in(FInRecorder);
    code = FRecorder->Start();
  }
  if (code != sound::kRecordOk) {
    CloseDevice();
    FLastError = "Error starting wave record: " + WaveInErrorText(code);
    return false;
  }
  FCapturing = true;
  for (int i = 0; i < FNumBuffers; ++i) {
    if (!QueueBuffer()) {
      CloseDevice();
      return false;
    }
  }
  return true;
}

bool TAudioIn::QueueBuffer() {
  sound::RecordBuffer& h = FHeaders[std::size_t(FNextBuffer)];
  // Clears the "done" mark of its last pass.
  h.flags = sound::kBufferPrepared;
  int code = sound::kRecordNotOpen;
  if (FRecorder) {
    InRecorder in(FInRecorder);
    code = FRecorder->Add(h);
  }
  if (code != sound::kRecordOk) {
    FLastError = WaveInErrorText(code);
    StopWhenDrained();
    return false;
  }
  FNextBuffer = (FNextBuffer + 1) % FNumBuffers;
  ++FQueuedCount;
  return true;
}

void TAudioIn::Returned(sound::RecordBuffer& buffer) {
  --FQueuedCount;
  FCapturing = FQueuedCount > 0;
  // Finishes the notice whatever the handler does, so that a handler that
  // throws winds the capture down instead of leaving the device open with
  // nothing queued.
  auto finish = [this](bool recycle) {
    if (recycle) QueueBuffer();
    if (!FCapturing) {
      FAccepting = false;
      CloseDevice();
    }
  };
  bool recycle = false;
  try {
    recycle = DeliverBuffer(buffer.data, FBufferSize);
  } catch (...) {
    finish(false);
    throw;
  }
  finish(recycle);
}

bool TAudioIn::DeliverBuffer(void* Buffer, std::int32_t Size) {
  if (!FAccepting) return false;
  if (!OnBufferFilled) return true;
  return OnBufferFilled(Buffer, Size);
}

void TAudioIn::CloseDevice() {
  FCapturing = false;
  if (FRecorder) {
    InRecorder in(FInRecorder);
    // On a closed recorder these fail, and that is fine.
    for (int i = 0; i < FNumBuffers; ++i)
      FRecorder->Unprepare(FHeaders[std::size_t(i)]);
    FRecorder->Reset();
    FRecorder->Close();
  }
  FDeviceOpen = false;
}

void TAudioIn::StopNow() {
  if (!FDeviceOpen) return;
  FCapturing = false;
  FAccepting = false;
  {
    InRecorder in(FInRecorder);
    FRecorder->Reset();
  }
  CloseDevice();
}

void TAudioIn::StopWhenDrained() {
  if (FDeviceOpen) FAccepting = false;
}
