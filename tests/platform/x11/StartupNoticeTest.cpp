// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/StartupNotice.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "PrivateX.h"

namespace x11 {
namespace {

// Checks the message that ends launch feedback at two levels: first as text, quoted and cut into
// 20-byte pieces, then as X client messages that a second connection hears from a private server.
// The second test works out what should be heard with the same two functions, so it proves the
// delivery and leans on the first for the wording. The listener has to choose its events before
// the sender speaks, as the server keeps none for later.
TEST(StartupNotice, TheMessageIsQuotedAsTheProtocolSaysAndCutIntoPieces) {
  const struct {
    std::string id, message;
  } cases[] = {
      {"gnome-shell-1234-host-quorvane-0_TIME42",
       "remove: ID=gnome-shell-1234-host-quorvane-0_TIME42"},
      {"a b", "remove: ID=\"a b\""},
      {"q\"x\\y", "remove: ID=\"q\\\"x\\\\y\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartupRemoveMessage(c.id), c.message + std::string(1, '\0')) << c.id;
    const auto pieces = StartupPieces(StartupRemoveMessage(c.id));
    std::string joined;
    for (const std::string& p : pieces) {
      EXPECT_EQ(p.size(), 20u);
      joined += p;
    }
    EXPECT_EQ(joined.substr(0, c.message.size() + 1), c.message + std::string(1, '\0'));
    // Rounded up, with the NUL counted: the first message is 50 bytes, so 51 with its NUL, and (51
    // + 19) / 20 gives 3 pieces.
    EXPECT_EQ(pieces.size(), (c.message.size() + 1 + 19) / 20);
  }
}

TEST(StartupNotice, AClientWatchingTheRootHearsTheRemove) {
  PrivateX server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  xcb_connection_t* sender = xcb_connect(server.Display().c_str(), nullptr);
  xcb_connection_t* launcher = xcb_connect(server.Display().c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(sender), 0);
  ASSERT_EQ(xcb_connection_has_error(launcher), 0);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(launcher)).data;
  // The launcher watches the root, as a task bar does for launch feedback.
  const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_change_window_attributes(launcher, screen->root, XCB_CW_EVENT_MASK, mask);
  // The reply proves that the server has applied the event mask; without it the sender's message
  // could get there first and be lost to the launcher.
  std::free(xcb_get_input_focus_reply(launcher, xcb_get_input_focus(launcher), nullptr));
  const xcb_window_t window = xcb_generate_id(sender);
  xcb_create_window(sender, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  const std::string id = "launcher-42-host-player-1_TIME1000 with \"space\"";
  ASSERT_TRUE(SendStartupRemove(sender, window, id));
  std::free(xcb_get_input_focus_reply(sender, xcb_get_input_focus(sender), nullptr));

  std::string heard;
  int messages = 0;
  // Never waits for ever: a message that does not come fails the test.
  while (true) {
    xcb_generic_event_t* e = xcb_poll_for_event(launcher);
    if (e == nullptr) {
      pollfd p{xcb_get_file_descriptor(launcher), POLLIN, 0};
      // Wait only once the queue is empty, since xcb may already have read events that the socket
      // will not signal again.
      if (::poll(&p, 1, 5000) != 1) break;
      continue;
    }
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
    // The mask drops the top bit, which the server sets on events sent by clients.
    const bool ours = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE && m->window == window;
    if (ours) {
      heard.append(reinterpret_cast<const char*>(m->data.data8), 20);
      ++messages;
    }
    std::free(e);
    // The NUL ends the message; pieces without one lead to another wait and at last the timeout.
    if (ours && heard.find('\0') != std::string::npos) break;
  }
  EXPECT_EQ(heard.substr(0, heard.find('\0')),
            StartupRemoveMessage(id).substr(0, StartupRemoveMessage(id).size() - 1));
  EXPECT_EQ(messages, int(StartupPieces(StartupRemoveMessage(id)).size()));
  xcb_disconnect(sender);
  xcb_disconnect(launcher);
}

}  // namespace
}  // namespace x11
