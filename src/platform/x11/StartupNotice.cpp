// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/StartupNotice.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace x11 {

namespace {

// Builds the whole text first, cuts it into fixed-size pieces and sends each piece as one
// ClientMessage, in order. The message type tells a receiver where a text begins, so only the
// first piece carries the begin atom. Each atom lookup waits for the server's reply.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace

std::string StartupRemoveMessage(const std::string& id) {
  const bool quote = id.find_first_of(" \"\\") != std::string::npos;
  std::string value;
  for (char c : id) {
    // Escaping happens before the outer quotes go on, so those stay bare: the id a "b becomes "a
    // \"b".
    if (c == '"' || c == '\\') value += '\\';
    value += c;
  }
  if (quote) value = "\"" + value + "\"";
  // The NUL counts towards the length: an 8-character plain id makes 11 + 8 + 1 = 20 bytes, one
  // piece, and a ninth character starts a second.
  return "remove: ID=" + value + std::string(1, '\0');
}

std::vector<std::string> StartupPieces(const std::string& message) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < message.size(); at += 20) {
    std::string piece = message.substr(at, 20);
    // Pads the last piece with NULs, as the sender copies 20 bytes from every piece.
    piece.resize(20, '\0');
    pieces.push_back(piece);
  }
  return pieces;
}

bool SendStartupRemove(xcb_connection_t* connection, std::uint32_t window, const std::string& id) {
  if (connection == nullptr || xcb_connection_has_error(connection) != 0) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
  if (screen == nullptr || begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) return false;
  bool first = true;
  for (const std::string& piece : StartupPieces(StartupRemoveMessage(id))) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 8;
    ev.window = window;
    ev.type = first ? begin : more;
    std::memcpy(ev.data.data8, piece.data(), 20);
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&ev));
    first = false;
  }
  return xcb_flush(connection) > 0;
}

}  // namespace x11
