// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Messages.h"

#include <algorithm>

namespace tk {

// Delivers messages to window procedures, at once through Send or later through Post and
// DispatchPending. A posted message waits in posted_, and its window is looked up only when its
// turn comes. Work from DeferIdle runs once posted_ is drained. The mutex covers posted_ and wake_
// alone, so procs_, idle_ and guard_ belong to the main thread.
MessageQueue& MessageQueue::Instance() {
  static MessageQueue queue;
  return queue;
}

HWND MessageQueue::Allocate(TWndMethod proc) {
  // Handles count up and are not given out again, even after Reset, so a message left for a freed
  // window cannot reach a newer one.
  const HWND wnd = next_++;
  procs_[wnd] = std::move(proc);
  return wnd;
}

void MessageQueue::Deallocate(HWND wnd) {
  procs_.erase(wnd);
}

bool MessageQueue::Post(HWND wnd, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  if (wnd == 0) return false;
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    const bool was_empty = posted_.empty();
    posted_.push_back({wnd, TMessage{msg, wparam, lparam, 0}});
    // Three posts into an empty queue give one wake. The copy is called after the lock is
    // released, so it may use the queue itself.
    if (was_empty) wake = wake_;
  }
  if (wake) wake();
  return true;
}

void MessageQueue::Guarded(const std::function<void()>& f) {
  if (guard_) {
    guard_(f);
  } else {
    f();
  }
}

std::intptr_t MessageQueue::Send(HWND wnd, std::uint32_t msg, std::uintptr_t wparam,
                                 std::intptr_t lparam) {
  auto it = procs_.find(wnd);
  if (it == procs_.end()) return 0;
  TMessage m{msg, wparam, lparam, 0};
  auto proc = it->second;  // the procedure may deallocate its own window
  proc(m);
  return m.Result;
}

bool MessageQueue::HasPending() const {
  std::lock_guard lock(mutex_);
  return !posted_.empty() || !idle_.empty();
}

int MessageQueue::DispatchPending() {
  int count = 0;
  for (;;) {
    Posted next;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) break;
      next = posted_.front();
      posted_.pop_front();
    }
    ++count;
    auto it = procs_.find(next.wnd);
    if (it == procs_.end()) continue;
    auto proc = it->second;
    Guarded([&] { proc(next.msg); });
  }
  while (!idle_.empty()) {
    // The entry leaves idle_ before it runs, so work that defers its own key again is queued anew
    // and runs in this same loop.
    auto work = std::move(idle_.front().second);
    idle_.pop_front();
    Guarded(work);
  }
  return count;
}

void MessageQueue::DeferIdle(const void* key, std::function<void()> work) {
  // A key already waiting keeps its first work; the new work is dropped without a wake.
  for (auto& entry : idle_)
    if (entry.first == key) return;
  idle_.emplace_back(key, std::move(work));
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    wake = wake_;
  }
  if (wake) wake();
}

void MessageQueue::CancelIdle(const void* key) {
  idle_.erase(std::remove_if(idle_.begin(), idle_.end(),
                             [key](const auto& entry) { return entry.first == key; }),
              idle_.end());
}

void MessageQueue::SetWakeup(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void MessageQueue::SetGuard(std::function<void(const std::function<void()>&)> guard) {
  guard_ = std::move(guard);
}

void MessageQueue::Reset() {
  {
    std::lock_guard lock(mutex_);
    posted_.clear();
    wake_ = nullptr;
  }
  procs_.clear();
  idle_.clear();
  guard_ = nullptr;
}

}  // namespace tk
