// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/StartupNotice.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace x11 {

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  const xcb_window_t root = reply != nullptr ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
  std::free(reply);
  return root;
}

}  // namespace

std::vector<std::array<char, 20>> RemoveMessage(const std::string& id) {
  // A value is quoted, with a backslash before a quote or a backslash, so
  // that blanks and quotes in an id survive.
  std::string text = "remove: ID=\"";
  for (const char c : id) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  text += '"';
  text += '\0';
  std::vector<std::array<char, 20>> pieces((text.size() + 19) / 20);
  for (auto& piece : pieces)
    piece.fill('\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    pieces[i / 20][i % 20] = text[i];
  return pieces;
}

std::uint32_t TimeOf(const std::string& id) {
  const std::size_t at = id.rfind("_TIME");
  if (at == std::string::npos) return 0;
  std::uint64_t time = 0;
  std::size_t i = at + 5;
  for (; i < id.size() && id[i] >= '0' && id[i] <= '9'; ++i) {
    time = time * 10 + std::uint64_t(id[i] - '0');
    if (time > 0xffffffffu) return 0;
  }
  return i == at + 5 ? 0 : std::uint32_t(time);
}

bool EndStartup(xcb_connection_t* connection, std::uint32_t window, const std::string& id) {
  if (connection == nullptr || xcb_connection_has_error(connection) || window == 0 || id.empty())
    return false;
  const xcb_window_t root = RootOf(connection, window);
  if (root == XCB_WINDOW_NONE) return false;
  const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                      Atom(connection, "_NET_STARTUP_ID"), utf8, 8, std::uint32_t(id.size()),
                      id.data());

  // Activation on behalf of the user who started the later copy, at the
  // time the launcher recorded (source 1: an application).
  xcb_client_message_event_t activate{};
  activate.response_type = XCB_CLIENT_MESSAGE;
  activate.format = 32;
  activate.window = window;
  activate.type = Atom(connection, "_NET_ACTIVE_WINDOW");
  activate.data.data32[0] = 1;
  activate.data.data32[1] = TimeOf(id);
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&activate));

  const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
  bool first = true;
  for (const auto& piece : RemoveMessage(id)) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 8;
    message.window = window;
    message.type = first ? begin : more;
    std::memcpy(message.data.data8, piece.data(), piece.size());
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&message));
    first = false;
  }
  xcb_flush(connection);
  return true;
}

}  // namespace x11
