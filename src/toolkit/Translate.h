// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tk {

// Texts a person reads, in the user's language: `context` names the unit the
// text belongs to, `text` is the English text, which is also what comes back
// until a translator is installed (tests, the C locale) or where it has no
// translation. lupdate finds these calls as `translate`.
std::string Tr(const char* context, const char* text);

// Marks a constant text for lupdate and hands it back unchanged; Tr, with the
// same context, translates it where it is shown.
constexpr const char* TrNoop(const char* /*context*/, const char* text) {
  return text;
}

// `text` with %1 ... %9 replaced by `args` in their order, wherever a
// translation put them; in one pass, so an argument's own "%1" stays as it is.
std::string Args(std::string_view text, std::initializer_list<std::string_view> args);

// The back end that translates; an empty function restores the identity.
using TTranslator = std::function<std::string(const char* context, const char* text)>;
void SetTranslator(TTranslator translator);

}  // namespace tk
