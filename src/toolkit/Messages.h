// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace tk {

// A window handle: forms, controls with a window of their own and hidden
// message windows each get one. 0 is no window.
using HWND = std::uintptr_t;

struct TMessage {
  std::uint32_t Msg = 0;
  std::uintptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
};

constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_COMMAND = 0x0111;  // a menu's choice, its index in wParam
constexpr std::uint32_t WM_USER = 0x0400;

// Mouse messages, as the notification area reports what happened over an icon.
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;

// Component messages, sent to controls by the toolkit itself.
constexpr std::uint32_t CM_BASE = 0xB000;
constexpr std::uint32_t CM_ACTIVATE = CM_BASE + 0;
constexpr std::uint32_t CM_VISIBLECHANGED = CM_BASE + 9;
// The form came on screen (WParam 1) or went off it: hidden, minimised or
// covered wholly, where the window system says so.
constexpr std::uint32_t CM_SHOWINGCHANGED = CM_BASE + 10;
constexpr std::uint32_t CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr std::uint32_t CM_MOUSEENTER = CM_BASE + 19;
constexpr std::uint32_t CM_MOUSELEAVE = CM_BASE + 20;
constexpr std::uint32_t CM_SYSCOLORCHANGE = CM_BASE + 36;

using TWndMethod = std::function<void(TMessage&)>;

// The main thread's message queue and the table of window procedures.
//
// PostMessage may be called from any thread; everything else belongs to the
// main thread. Messages are dispatched on the main thread in the order they
// were posted; a message for a window that has gone meanwhile is dropped.
class MessageQueue {
 public:
  static MessageQueue& Instance();

  HWND Allocate(TWndMethod proc);
  void Deallocate(HWND wnd);
  bool IsWindow(HWND wnd) const { return procs_.count(wnd) != 0; }

  bool Post(HWND wnd, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);
  // Dispatches at once, on the calling (main) thread.
  std::intptr_t Send(HWND wnd, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);

  // Runs queued messages until the queue is empty, then the deferred paints.
  // Returns the number of messages dispatched.
  int DispatchPending();
  bool HasPending() const;

  // Work that waits until the queue is empty, as painting does; each key is
  // held once until it runs.
  void DeferIdle(const void* key, std::function<void()> work);
  void CancelIdle(const void* key);

  // Called, from whichever thread posted, when a message arrives in an empty
  // queue; the host wakes its event loop there. Must be thread-safe.
  void SetWakeup(std::function<void()> wake);
  // Runs every dispatch inside it, so exceptions are caught in one place.
  void SetGuard(std::function<void(const std::function<void()>&)> guard);

  // Drops every queued message, deferred job and window (between tests).
  void Reset();

 private:
  struct Posted {
    HWND wnd;
    TMessage msg;
  };
  void Guarded(const std::function<void()>& f);

  mutable std::mutex mutex_;  // guards posted_ and wake_
  std::deque<Posted> posted_;
  std::function<void()> wake_;

  std::unordered_map<HWND, TWndMethod> procs_;
  HWND next_ = 1;
  std::deque<std::pair<const void*, std::function<void()>>> idle_;
  std::function<void(const std::function<void()>&)> guard_;
};

inline bool PostMessage(HWND wnd, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  return MessageQueue::Instance().Post(wnd, msg, wparam, lparam);
}
inline std::intptr_t SendMessage(HWND wnd, std::uint32_t msg, std::uintptr_t wparam,
                                 std::intptr_t lparam) {
  return MessageQueue::Instance().Send(wnd, msg, wparam, lparam);
}
// A hidden window whose messages go to `proc`.
inline HWND AllocateHWnd(TWndMethod proc) {
  return MessageQueue::Instance().Allocate(std::move(proc));
}
inline void DeallocateHWnd(HWND wnd) {
  MessageQueue::Instance().Deallocate(wnd);
}

}  // namespace tk
