// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace x11 {

// The launch feedback of X11 desktops (startup notification): a launcher
// gives a program an id (DESKTOP_STARTUP_ID); the window it brings up
// carries that id as _NET_STARTUP_ID, and the program says "remove" for the
// id once it is up, which ends the busy pointer and the task bar's entry.
// Window managers with focus-stealing prevention take the time in the id
// ("..._TIME<server time>") as the moment the user asked.

// The "remove" message for `id`, quoted as the message format wants, in the
// 20-byte pieces that the client messages carry: the text ends with a NUL
// and the last piece is filled with NULs.
std::vector<std::array<char, 20>> RemoveMessage(const std::string& id);

// The server time in an id made by a launcher ("..._TIME1234"), or 0.
std::uint32_t TimeOf(const std::string& id);

// Puts `id` on `window` as its _NET_STARTUP_ID, asks the window manager to
// activate the window as of the id's time, and sends "remove" for the id to
// every client listening on the root window. False when the connection or
// the window is unusable.
bool EndStartup(xcb_connection_t* connection, std::uint32_t window, const std::string& id);

}  // namespace x11
