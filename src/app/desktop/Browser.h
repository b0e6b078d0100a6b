// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Opens a web address in the desktop's browser, as the desktop's own
// `xdg-open` does, with `withheld` taken out of the environment the browser
// starts with: what names this program's sound streams must not name a
// browser that the open starts. False when nothing could be started.
bool OpenInBrowser(const std::string& url, const std::vector<std::string>& withheld);
