// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/recorder/Recorder.h"
#include "toolkit/Control.h"

// A filled buffer: `Buffer` is its first byte, interleaved PCM samples in the
// capture's format; `Size` is a copy of its size in bytes, so storing into it
// changes nothing. True hands the buffer back for recording.
using TBufferEvent = std::function<bool(void* Buffer, std::int32_t& Size)>;

// The recorder's notices, as posted to the notification window. WParam tells
// which open they belong to, LParam is the buffer of a data notice.
constexpr std::uint32_t MM_WIM_OPEN = 0x03BE;
constexpr std::uint32_t MM_WIM_CLOSE = 0x03BF;
constexpr std::uint32_t MM_WIM_DATA = 0x03C0;

// The default recording device.
constexpr int WAVE_MAPPER = sound::Recorder::kDefaultDevice;

class TAudioIn;

// The format of a capture, its buffer memory and its stop logic.
//
// Buffers are allocated with the requested size, which is never smaller than
// the effective one, so a later format change cannot outgrow them; and every
// slot up to NumBuffers always holds one.
class TAudioIO : public tk::TComponent {
 public:
  static constexpr int kMaxBuffers = 4;

  explicit TAudioIO(tk::TComponent* owner);
  ~TAudioIO() override;

  // Reads the effective size: the requested one cut to whole frames.
  int BufferSize() const { return FBufferSize; }
  // Stores at least 512 and makes new buffers (stopping a capture first, as
  // the recorder may still hold the old ones).
  void SetBufferSize(int size);
  int NumBuffers() const { return FNumBuffers; }
  // 2 to 4.
  void SetNumBuffers(int count);
  int FrameRate() const { return int(FWaveFormat.frameRate); }
  void SetFrameRate(int rate);
  bool Stereo() const { return FWaveFormat.channels == 2; }
  void SetStereo(bool stereo);
  // 8 or 16: below 8 gives 8, above 8 gives 16.
  std::uint16_t Quantization() const { return FWaveFormat.bits; }
  void SetQuantization(std::uint16_t bits);
  int WaveDevice() const { return FWaveDevice; }
  void SetWaveDevice(int device) { FWaveDevice = device; }

  bool Capturing() const { return FCapturing; }
  // Still capturing after StopWhenDrained: it closes once the queue is empty.
  bool Draining() const { return FCapturing && !FAccepting; }
  const std::string& LastError() const { return FLastError; }

  const sound::RecordFormat& WaveFormat() const { return FWaveFormat; }
  int RequestedSize() const { return FRequestedSize; }
  // Bytes allocated in slot `i`; 0 when it holds no buffer.
  int BufferCapacity(int i) const;

  virtual void StopNow();
  virtual void StopWhenDrained();

  tk::TNotifyEvent OnStart;
  tk::TNotifyEvent OnStop;

 protected:
  // Whether the recorder may hold buffers now, so they must not be freed.
  virtual bool HoldsBuffers() const { return false; }

  void UpdateFormat();
  bool AllocBuffers();
  bool FreeBuffers();
  bool InitHeaders();

  int FBufferSize = 0;
  int FRequestedSize = 8192;
  int FNumBuffers = kMaxBuffers;
  sound::RecordFormat FWaveFormat;
  int FWaveDevice = WAVE_MAPPER;
  // Exactly four headers for the component's whole life.
  std::array<sound::RecordBuffer, kMaxBuffers> FHeaders{};
  std::array<std::unique_ptr<std::uint8_t[]>, kMaxBuffers> FBuffers;
  std::array<int, kMaxBuffers> FBufferBytes{};
  int FNextBuffer = 0;
  bool FAccepting = false;
  std::string FLastError;
  bool FCapturing = false;
  int FQueuedCount = 0;

 private:
  bool AllocBuffer(int slot);
};

// The hidden window the recorder's notices go to. They are handled here, on
// the main thread, in the order they were given, for whichever component
// the variable that `FAudioRef` points at holds then.
class TCallBackWinIn : public tk::TWinControl {
 public:
  TCallBackWinIn(tk::TComponent* owner, TAudioIn** audioRef);

  void WndProc(tk::TMessage& message) override;

 private:
  friend class TAudioIn;
  TAudioIn* Target() const { return FAudioRef ? *FAudioRef : nullptr; }
  void Notice(const tk::TMessage& message);
  void WimData(std::uintptr_t open, sound::RecordBuffer* buffer);

  TAudioIn** FAudioRef;
  // Notices posted to this window and not yet handled: while there are
  // any, a later one must queue behind them.
  int FWaiting = 0;
};

// Capture without end from a recorder: the queue of buffers and the event
// that hands each filled one to the application.
class TAudioIn : public TAudioIO {
 public:
  // Without a recorder every start fails.
  TAudioIn(tk::TComponent* owner, std::unique_ptr<sound::Recorder> recorder);
  ~TAudioIn() override;

  // Opens the recorder and starts recording; true on success, else the
  // reason is in LastError. `AudioRef` is the variable that holds this
  // component (null: this component itself).
  bool StartCapture(TAudioIn** AudioRef);
  void StopNow() override;
  void StopWhenDrained() override;

  TBufferEvent OnBufferFilled;

  bool DeviceOpen() const { return FDeviceOpen; }
  int QueuedCount() const { return FQueuedCount; }
  TCallBackWinIn* CallBackWin() const { return FCallBackWin; }

 protected:
  bool HoldsBuffers() const override { return FDeviceOpen; }

  virtual bool DeliverBuffer(void* Buffer, std::int32_t Size);
  virtual void CloseDevice();
  virtual bool OpenDevice(TAudioIn** AudioRef);

 private:
  friend class TCallBackWinIn;
  bool BeginRecording();
  bool QueueBuffer();
  // Hands a notice of open number `open` to the notification window `wnd`.
  void Notify(tk::HWND wnd, std::uintptr_t open, sound::Notice notice, sound::RecordBuffer* buffer);
  void Returned(sound::RecordBuffer& buffer);
  static std::string WaveInErrorText(int code);

  bool FDeviceOpen = false;
  TCallBackWinIn* FCallBackWin = nullptr;
  std::unique_ptr<sound::Recorder> FRecorder;
  // Counts the opens; a notice of an earlier one has nothing left to do.
  std::uintptr_t FOpenCount = 0;
  // Calls into the recorder under way: what it notifies meanwhile is
  // posted, to be handled after the call, as a driver's notices are.
  int FInRecorder = 0;
  TAudioIn* FSelf = this;
};
