// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Translate.h"

#include <utility>

namespace tk {

namespace {

// Built on first use, so even a call during static initialisation finds it constructed, though
// empty.
TTranslator& Installed() {
  static TTranslator translator;
  return translator;
}

}  // namespace

std::string Tr(const char* context, const char* text) {
  const TTranslator& translator = Installed();
  return translator ? translator(context, text) : std::string(text);
}

std::string Args(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // args.size() stands for "no marker here". With two args, "%2" gives n = 1 and is replaced;
    // "%3" gives n = 2 and stays as written, as does a final "%". Only one digit counts: "%12" is
    // "%1" followed by "2".
    const std::size_t n = next >= '1' && next <= '9' ? std::size_t(next - '1') : args.size();
    if (text[i] == '%' && n < args.size()) {
      out += args.begin()[n];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void SetTranslator(TTranslator translator) {
  Installed() = std::move(translator);
}

}  // namespace tk
