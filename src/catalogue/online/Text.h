// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/NameText.h"

// Text that comes from a database server: made safe to store and show.
namespace online {

// The names' one cleaning, tidy (text/NameText.h).
using text::kMaxNameBytes;
inline std::string CleanName(std::string_view raw) {
  return text::CleanName(raw, text::NameSpacing::kTidy);
}

// For a URL's query or path: everything but A-Z a-z 0-9 - . _ ~ as %XX.
std::string PercentEncode(std::string_view text);

}  // namespace online
