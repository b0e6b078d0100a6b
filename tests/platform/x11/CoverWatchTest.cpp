// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/CoverWatch.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "PrivateX.h"

namespace x11 {
namespace {

// The watched window belongs to one client (the owner, as the toolkit's
// connection would); the windows that cover it belong to another.
class Cover : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<PrivateX>();
    ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start";
    owner_ = xcb_connect(server_->Display().c_str(), nullptr);
    other_ = xcb_connect(server_->Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(owner_), 0);
    ASSERT_EQ(xcb_connection_has_error(other_), 0);
  }
  static void TearDownTestSuite() {
    for (xcb_connection_t* c : {owner_, other_})
      if (c != nullptr) xcb_disconnect(c);
    owner_ = other_ = nullptr;
    server_.reset();
  }

  // A window of `c` at x, y, w, h on the root, taking `events`; mapped
  // unless told otherwise. A window made later lies above the earlier ones.
  static std::uint32_t Window(xcb_connection_t* c, int x, int y, int w, int h,
                              std::uint32_t events = 0, bool map = true) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {0, events};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(x),
                      std::int16_t(y), std::uint16_t(w), std::uint16_t(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    if (map) xcb_map_window(c, window);
    Sync(c);
    return window;
  }
  static void Move(std::uint32_t window, int x, int y) {
    const std::uint32_t at[] = {std::uint32_t(x), std::uint32_t(y)};
    xcb_configure_window(other_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
  }
  static void Sync(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
  static std::uint32_t EventsOf(xcb_connection_t* c, std::uint32_t window) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const std::uint32_t mask = a != nullptr ? a->your_event_mask : 0;
    std::free(a);
    return mask;
  }
  // Once the server has done what the other client asked, every event it
  // sent the owner meanwhile is read before the owner's own round trip ends;
  // they all go to the watch.
  static void Settle(CoverWatch& watch) {
    Sync(other_);
    Sync(owner_);
    while (xcb_generic_event_t* e = xcb_poll_for_event(owner_)) {
      watch.Take(e);
      std::free(e);
    }
  }

  static inline std::unique_ptr<PrivateX> server_;
  static inline xcb_connection_t* owner_ = nullptr;
  static inline xcb_connection_t* other_ = nullptr;
};

TEST_F(Cover, AskingKeepsTheEventsTheOwnerTookAndOnlyAddsTheCover) {
  const std::uint32_t taken =
      XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  const std::uint32_t window = Window(owner_, 0, 0, 20, 20, taken);
  // Another client's choice of events is its own and stays as it was.
  const std::uint32_t others = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(other_, window, XCB_CW_EVENT_MASK, &others);
  Sync(other_);
  const char* why = "unset";
  auto watch = CoverWatch::Open(owner_, window, &why);
  ASSERT_NE(watch, nullptr) << why;
  EXPECT_EQ(watch->Window(), window);
  EXPECT_EQ(EventsOf(owner_, window), taken | XCB_EVENT_MASK_VISIBILITY_CHANGE);
  EXPECT_EQ(EventsOf(other_, window), others);
  // Asked again (the owner showed the window anew), nothing else changes.
  ASSERT_NE(CoverWatch::Open(owner_, window), nullptr);
  EXPECT_EQ(EventsOf(owner_, window), taken | XCB_EVENT_MASK_VISIBILITY_CHANGE);
}

TEST_F(Cover, OnlyAWindowHiddenWhollyUnderOthersIsCovered) {
  // The watched window: 100, 100 to 150, 140.
  const std::uint32_t window = Window(owner_, 100, 100, 50, 40, XCB_EVENT_MASK_EXPOSURE);
  auto watch = CoverWatch::Open(owner_, window);
  ASSERT_NE(watch, nullptr);
  Settle(*watch);
  EXPECT_FALSE(watch->Covered());

  const std::uint32_t big = Window(other_, 0, 0, 200, 200, 0, false);
  const std::uint32_t left = Window(other_, 90, 90, 35, 60, 0, false);
  const std::uint32_t right = Window(other_, 125, 90, 35, 60, 0, false);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool covered;
  };
  const Step steps[] = {
      {"a window over all of it", [&] { xcb_map_window(other_, big); }, true},
      {"that window moved to cover a corner", [&] { Move(big, 140, 130); }, false},
      {"moved back over all of it", [&] { Move(big, 0, 0); }, true},
      {"that window gone", [&] { xcb_unmap_window(other_, big); }, false},
      {"a window over its left part", [&] { xcb_map_window(other_, left); }, false},
      // No one window covers it, but together they do: the server tells.
      {"and another over its right part", [&] { xcb_map_window(other_, right); }, true},
      {"the right one gone", [&] { xcb_unmap_window(other_, right); }, false},
      {"itself unmapped", [&] { xcb_unmap_window(owner_, window); }, false},
      // Mapped while covered, it is told it is covered from the start.
      {"mapped again under a window over all of it",
       [&] {
         xcb_map_window(other_, big);
         Sync(other_);
         xcb_map_window(owner_, window);
       },
       true},
      {"that window gone", [&] { xcb_unmap_window(other_, big); }, false},
  };
  for (const Step& step : steps) {
    step.act();
    xcb_flush(owner_);
    xcb_flush(other_);
    Settle(*watch);
    EXPECT_EQ(watch->Covered(), step.covered) << step.what;
  }
}

TEST_F(Cover, WhatIsNotTheServersWordOnThisWindowIsNotTaken) {
  const std::uint32_t window = Window(owner_, 0, 0, 20, 20);
  auto watch = CoverWatch::Open(owner_, window);
  ASSERT_NE(watch, nullptr);
  xcb_visibility_notify_event_t e{};
  e.response_type = XCB_VISIBILITY_NOTIFY;
  e.state = XCB_VISIBILITY_FULLY_OBSCURED;
  e.window = window + 1;  // another window
  EXPECT_FALSE(watch->Take(&e));
  e.window = window;
  e.response_type = XCB_VISIBILITY_NOTIFY | 0x80;  // sent by a client
  EXPECT_FALSE(watch->Take(&e));
  e.response_type = XCB_EXPOSE;  // another kind of event
  EXPECT_FALSE(watch->Take(&e));
  EXPECT_FALSE(watch->Covered());
  // The same from the server is taken once; saying it again changes nothing.
  e.response_type = XCB_VISIBILITY_NOTIFY;
  EXPECT_TRUE(watch->Take(&e));
  EXPECT_FALSE(watch->Take(&e));
  EXPECT_TRUE(watch->Covered());
  e.state = XCB_VISIBILITY_PARTIALLY_OBSCURED;
  EXPECT_TRUE(watch->Take(&e));
  EXPECT_FALSE(watch->Covered());
}

TEST_F(Cover, NoWindowOrNoConnectionGivesNoWatchAndSaysWhy) {
  struct Case {
    xcb_connection_t* connection;
    std::uint32_t window;
    const char* why;
  };
  // Whatever earlier tests left to read is read first.
  Sync(owner_);
  while (xcb_generic_event_t* e = xcb_poll_for_event(owner_))
    std::free(e);
  const Case cases[] = {
      {nullptr, 1, "no X connection"},
      {owner_, 0, "no window"},
      {owner_, 0x3FFFFFF, "the window is gone"},
  };
  for (const Case& c : cases) {
    const char* why = nullptr;
    EXPECT_EQ(CoverWatch::Open(c.connection, c.window, &why), nullptr) << c.why;
    EXPECT_STREQ(why, c.why);
  }
  // The refusal reached no event queue as an error.
  Sync(owner_);
  xcb_generic_event_t* left = xcb_poll_for_event(owner_);
  EXPECT_EQ(left, nullptr);
  std::free(left);
}

}  // namespace
}  // namespace x11
