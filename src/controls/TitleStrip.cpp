// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TitleStrip.h"

#include <vector>

#include "controls/DotFont.h"
#include "platform/text/AsciiLetters.h"

using namespace tk;

namespace {

// Splits UTF-8 text into characters, at most `limit` of them. A byte that does
// not start a well-formed sequence counts as one character of its own, so
// damaged text still keeps one cell per byte instead of failing.
std::vector<char32_t> DecodeCharacters(std::string_view text, std::size_t limit,
                                       std::size_t& bytesUsed) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < limit) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;  // continuation bytes that must follow
    char32_t cp = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07;
    }
    bool whole = extra > 0 && i + extra < text.size();
    for (std::size_t k = 1; whole && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!whole) {
      extra = 0;
      cp = lead;
    }
    out.push_back(cp);
    i += 1 + extra;
  }
  bytesUsed = i;
  return out;
}

}  // namespace

TTitleStrip::TTitleStrip(TComponent* owner) : TPaintBox(owner) {
  SetBounds(0, 0, 145, 11);
  controls::LoadDotFontPicture(FFontPicture);
  PrepareFont();
  FTitleBitmap.SetHeight(controls::kDotFontHeight);
  MFTimer = new TTimer(this);
  MFTimer->SetName("MFTimer");
  MFTimer->SetInterval(kScrollMs);
  MFTimer->OnTimer = [this](TObject* sender) { MFTimerTimer(sender); };
}

int TTitleStrip::GlyphOf(char32_t c) {
  if (c >= U'0' && c <= U'9') return 1 + int(c - U'0');
  if (c >= U'A' && c <= U'Z') return 11 + int(c - U'A');
  if (c >= U'a' && c <= U'z') return 11 + int(c - U'a');
  return 0;
}

void TTitleStrip::PrepareFont() {
  FFontBitmap.SetSize(FFontPicture.Width(), FFontPicture.Height());
  TCanvas& canvas = FFontBitmap.Canvas();
  canvas.Brush().Color = clBtnHighlight;
  canvas.BrushCopy(FFontPicture.BoundsRect(), FFontPicture, FFontPicture.BoundsRect(), clWhite);
}

void TTitleStrip::SetTitleText(std::string_view value) {
  MFTimer->SetEnabled(false);
  std::size_t bytes = 0;
  DecodeCharacters(value, kMaxLength, bytes);
  FTitleText.assign(value.substr(0, bytes));
  // Letters the font lacks are drawn in Latin letters where they have them;
  // ASCII is drawn as it stands.
  const std::string shown = text::AsciiLetters(FTitleText);
  const std::size_t length = DecodeCharacters(shown, kMaxLength, bytes).size();
  FShownText.assign(shown, 0, bytes);
  FTitleLength = static_cast<std::uint8_t>(length);
  FTitleBitmap.SetWidth(StripWidth());
  if (FTitleLength > 0) {
    RenderTitle();
  } else {
    Refresh();
  }
  AccessibleChanged(tk::TAccessibleChange::acText);
  if (OnTitleText) OnTitleText(FTitleText);
}

void TTitleStrip::DescribeAccessible(TAccessibleInfo& info) const {
  info.Role = TAccessibleRole::arStaticText;
  info.Name = FTitleText;
  info.Description = "Title";
}

void TTitleStrip::RenderTitle() {
  Refresh();
  FTitleBitmap.SetWidth(StripWidth());
  TCanvas& strip = FTitleBitmap.Canvas();
  strip.Brush().Color = clBlack;
  strip.Brush().Style = TBrushStyle::bsSolid;
  strip.FillRect(FTitleBitmap.BoundsRect());
  // Starting one strip width beyond the right edge keeps an n-character text
  // out of sight for n ticks.
  FTitlePos = static_cast<std::int16_t>(StripWidth() + Width());
  std::size_t bytes = 0;
  const std::vector<char32_t> chars = DecodeCharacters(FShownText, kMaxLength, bytes);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const int n = GlyphOf(chars[i]);
    const int left = kCellWidth * int(i) + 1;
    strip.CopyRect({left, 0, left + controls::kDotFontCellWidth, controls::kDotFontHeight},
                   FFontBitmap.Canvas(),
                   {controls::kDotFontCellWidth * n, 0, controls::kDotFontCellWidth * (n + 1),
                    controls::kDotFontHeight});
  }
  Scroll(true);
}

void TTitleStrip::MFTimerTimer(TObject*) {
  Refresh();
  FTitlePos = static_cast<std::int16_t>(FTitlePos - kCellWidth);
  Canvas().Draw(FTitlePos, 0, FTitleBitmap);
  if (FTitlePos + StripWidth() < 0) {
    MFTimer->SetEnabled(false);
    Refresh();
    FTitlePos = static_cast<std::int16_t>(FTitleBitmap.Width() + Width());
    Scroll(true);
  }
}

void TTitleStrip::CMShowingChanged(TMessage& message) {
  TPaintBox::CMShowingChanged(message);
  FOffScreen = message.WParam == 0;
  Scroll(FTitleLength > 0);
}

void TTitleStrip::CMSysColorChange(TMessage& message) {
  TPaintBox::CMSysColorChange(message);
  PrepareFont();
  MFTimer->SetEnabled(false);
  RenderTitle();
}
