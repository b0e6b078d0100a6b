// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "FakeDesktop.h"
#include "toolkit/Component.h"
#include "toolkit/Form.h"
#include "toolkit/Messages.h"

namespace tk {
namespace {

// Follows messages from PostMessage, which only queues them, to ProcessMessages, which runs each
// window's procedure on the main thread. AllocateHWnd turns a lambda into a window for as long as
// a test needs one, and the fixture's fake desktop collects the message boxes that failing
// handlers cause. The last test needs no fixture: it checks the order in which an owner frees its
// components.
class Messages : public ::testing::Test, public testing::ToolkitFixture {};

TEST_F(Messages, PostsFromAnotherThreadArriveOnTheMainThreadInOrder) {
  const auto main_thread = std::this_thread::get_id();
  std::vector<std::uintptr_t> seen;
  bool all_on_main = true;
  // The handler refers to locals of this test, so the window is deallocated before they go.
  const HWND wnd = AllocateHWnd([&](TMessage& m) {
    all_on_main = all_on_main && std::this_thread::get_id() == main_thread;
    seen.push_back(m.WParam);
  });
  // Atomic because a post may run the wakeup on the worker's thread.
  std::atomic<int> wakes{0};
  MessageQueue::Instance().SetWakeup([&] { ++wakes; });

  constexpr int kCount = 2000;
  std::thread worker([wnd] {
    for (int i = 0; i < kCount; ++i)
      PostMessage(wnd, WM_USER + 1, std::uintptr_t(i), 0);
  });
  // Joining first puts all 2000 posts in the queue and keeps the check of seen free of a race.
  worker.join();
  EXPECT_TRUE(seen.empty());  // nothing runs until the main thread dispatches
  ProcessMessages();

  ASSERT_EQ(seen.size(), std::size_t(kCount));
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(seen[i], std::uintptr_t(i));
  EXPECT_TRUE(all_on_main);
  // Several posts may share one wakeup, so the exact number is left open.
  EXPECT_GE(wakes.load(), 1);
  DeallocateHWnd(wnd);
}

TEST_F(Messages, AMessageForAWindowThatHasGoneIsDropped) {
  int got = 0;
  const HWND wnd = AllocateHWnd([&](TMessage&) { ++got; });
  PostMessage(wnd, WM_USER, 0, 0);
  // The message is already queued when its window goes, so it has to be dropped at dispatch.
  DeallocateHWnd(wnd);
  ProcessMessages();
  EXPECT_EQ(got, 0);
  // Handle 0 names no window, and the post itself reports failure.
  EXPECT_FALSE(PostMessage(0, WM_USER, 0, 0));
}

TEST_F(Messages, AnExceptionInAHandlerIsShownAndTheNextMessageStillArrives) {
  std::vector<std::uintptr_t> seen;
  const HWND wnd = AllocateHWnd([&](TMessage& m) {
    // Noted before the throw, so the failing message counts as seen too.
    seen.push_back(m.WParam);
    if (m.WParam == 1) throw std::runtime_error("Invalid data type for 'Artist'");
  });
  for (int i = 1; i <= 3; ++i)
    PostMessage(wnd, WM_USER, std::uintptr_t(i), 0);
  ProcessMessages();
  EXPECT_EQ(seen, (std::vector<std::uintptr_t>{1, 2, 3}));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, "Invalid data type for 'Artist'");
  DeallocateHWnd(wnd);
}

TEST_F(Messages, AFormHandlesMessagesPostedToItsHandle) {
  struct Notified : TForm {
    using TForm::TForm;
    std::vector<std::uint32_t> got;
    void WndProc(TMessage& m) override {
      // Leaves out the toolkit's own messages from CM_BASE up, which the form may get besides the
      // two posted here.
      if (m.Msg < CM_BASE) got.push_back(m.Msg);
      TForm::WndProc(m);
    }
  };
  auto* form = new Notified(app);
  PostMessage(form->Handle(), 0x3B9, 1, 0);
  PostMessage(form->Handle(), WM_USER + 7, 0, 0);
  ProcessMessages();
  EXPECT_EQ(form->got, (std::vector<std::uint32_t>{0x3B9, WM_USER + 7}));
}

TEST(Components, AnOwnerFreesWhatItOwnsNewestFirst) {
  std::vector<std::string> freed;
  struct Noted : TComponent {
    // The log is held by reference and must outlive the component, whose destructor writes to it.
    Noted(TComponent* owner, std::string n, std::vector<std::string>& log)
        : TComponent(owner), log_(log) {
      SetName(std::move(n));
    }
    ~Noted() override { log_.push_back(Name()); }
    std::vector<std::string>& log_;
  };
  auto* root = new TComponent(nullptr);
  new Noted(root, "first", freed);
  auto* second = new Noted(root, "second", freed);
  new Noted(second, "child", freed);
  new Noted(root, "third", freed);
  auto* early = new Noted(root, "early", freed);
  delete early;  // leaves its owner's list
  // Counts direct components only: child belongs to second, and early has gone.
  EXPECT_EQ(root->ComponentCount(), 3);
  EXPECT_EQ(root->FindComponent("second"), second);
  delete root;
  // Each destructor notes its name before its own components go.
  EXPECT_EQ(freed, (std::vector<std::string>{"early", "third", "second", "child", "first"}));
}

}  // namespace
}  // namespace tk
