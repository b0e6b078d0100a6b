// SPDX-License-Identifier: GPL-3.0-or-later
// Title texts: any bytes become a strip of at most 255 cells, cut only at a
// character's end, as given and as drawn (letters of other scripts in Latin
// ones), drawn and scrolled without fault; every character has a glyph of
// the font.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "FakeDesktop.h"
#include "controls/TitleStrip.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"

namespace {

struct Panel {
  tk::testing::ToolkitFixture toolkit;
  tk::TForm* form = nullptr;
  TTitleStrip* strip = nullptr;
  Panel() {
    form = new tk::TForm(toolkit.app);
    form->SetBorderStyle(tk::TFormBorderStyle::bsNone);
    form->SetBounds(0, 0, 200, 40);
    strip = new TTitleStrip(form);
    strip->SetParent(form);
    strip->SetLeft(4);
    strip->SetTop(23);
    form->Show();
  }
};

Panel* panel = nullptr;

// The glyphs of the dot font: blank, 0 to 9, then A to Z for either case.
int ExpectedGlyph(char32_t c) {
  if (c >= U'0' && c <= U'9') return 1 + int(c - U'0');
  if (c >= U'A' && c <= U'Z') return 11 + int(c - U'A');
  if (c >= U'a' && c <= U'z') return 11 + int(c - U'a');
  return 0;
}

// Characters as the strip counts them: a lead byte (C2 to F4) with its
// continuation bytes is one, and so is every other byte on its own.
std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                              : lead >= 0xE0 && lead <= 0xEF ? 2
                              : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                             : 0;
    bool whole = extra > 0 && at + extra < text.size();
    for (std::size_t k = 1; whole && k <= extra; ++k)
      whole = (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80;
    at += whole ? 1 + extra : 1;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  panel = new Panel;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TTitleStrip& strip = *panel->strip;
  strip.SetTitleText(text);

  const std::string kept = strip.TitleText();
  const std::string shown = strip.ShownText();
  const int length = strip.TitleLength();
  FUZZ_CHECK(text.substr(0, kept.size()) == kept);
  FUZZ_CHECK(length <= TTitleStrip::kMaxLength);
  // Only a text longer than the strip holds is cut.
  if (kept.size() < text.size()) FUZZ_CHECK(Characters(kept) == TTitleStrip::kMaxLength);
  FUZZ_CHECK(Characters(kept) <= std::size_t(TTitleStrip::kMaxLength));
  // The drawn text: one cell a character, each of one to four bytes.
  FUZZ_CHECK(Characters(shown) == std::size_t(length));
  FUZZ_CHECK(std::size_t(length) <= shown.size() && shown.size() <= 4 * std::size_t(length));
  FUZZ_CHECK(strip.TitleBitmap().Width() == TTitleStrip::kCellWidth * length);
  // What was kept is whole: given again, it is kept as it is.
  strip.SetTitleText(kept);
  FUZZ_CHECK(strip.TitleText() == kept && strip.TitleLength() == length);

  // A tick of the scroll and the paint it brings.
  panel->toolkit.Advance(TTitleStrip::kScrollMs);

  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    const char32_t c = char32_t(data[i]) | char32_t(data[i + 1]) << 8 |
                       char32_t(data[i + 2]) << 16 | char32_t(data[i + 3]) << 24;
    FUZZ_CHECK(TTitleStrip::GlyphOf(c) == ExpectedGlyph(c));
  }
  return 0;
}
