// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace x11 {

// The end of a launch's feedback on X11 (the startup-notification protocol):
// the launcher's startup id (DESKTOP_STARTUP_ID) said "remove" to every
// client that watches the root window, so that its busy cursor or task-bar
// entry goes once the player it started has raised its window.
//
// The message as the protocol spells it: `remove: ID=<id>`, the id quoted
// where it holds a space, a quote or a backslash, with its closing NUL.
std::string StartupRemoveMessage(const std::string& id);
// The message in the 20-byte pieces the ClientMessages carry, the first to
// go as _NET_STARTUP_INFO_BEGIN, the rest as _NET_STARTUP_INFO.
std::vector<std::string> StartupPieces(const std::string& message);
// Sends it on `connection` from `window` (a window of ours) to the first
// screen's root. False when the server cannot be asked.
bool SendStartupRemove(xcb_connection_t* connection, std::uint32_t window, const std::string& id);

}  // namespace x11
