// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TitleStrip.h"

#include <vector>

#include "controls/DotFont.h"
#include "platform/text/AsciiLetters.h"
#include "toolkit/Application.h"
#include "toolkit/Translate.h"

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
    // C0, C1 and F5 upward can start no well-formed sequence, so they match no branch and stay
    // single characters, as plain ASCII does. For the bytes C3 A9 the lead gives 3, and the loop
    // below makes (3 << 6) | 0x29, which is E9.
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
    // Checking the length first keeps text[i + k] inside the view when a sequence is cut off at
    // the end. ASCII also comes out as not whole and simply keeps its lead byte.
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
  // Ends on a character boundary, so the caller can cut the bytes here without splitting a
  // sequence.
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
  FStartedAt = Now();
}

timing::Duration TTitleStrip::Now() {
  return Application ? Application->Scheduler().Now() : timing::Duration(0);
}

std::int64_t TTitleStrip::StepsSinceStart() const {
  return (Now() - FStartedAt) / timing::Millis(kScrollMs);
}

std::int16_t TTitleStrip::PosAt(std::int64_t step) const {
  // From one strip width beyond the right edge, 9 pixels a step, until the
  // strip has left on the left: then it starts again from there.
  const int start = StripWidth() + Width();
  const int cycle = (2 * StripWidth() + Width()) / kCellWidth + 1;
  return static_cast<std::int16_t>(start - kCellWidth * int(step % cycle));
}

// Cell 0 is the blank, 1 to 10 are the digits and 11 to 36 the letters, so 'B' and 'b' both give
// 12.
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
  info.Description = Tr("TTitleStrip", "Title");
}

void TTitleStrip::RenderTitle() {
  Refresh();
  FTitleBitmap.SetWidth(StripWidth());
  TCanvas& strip = FTitleBitmap.Canvas();
  strip.Brush().Color = clBlack;
  strip.Brush().Style = TBrushStyle::bsSolid;
  strip.FillRect(FTitleBitmap.BoundsRect());
  // Starting one strip width beyond the right edge keeps an n-character text
  // out of sight for n ticks. The cycle starts now, seen or not.
  FStartedAt = Now();
  FTitlePos = PosAt(0);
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
  // Back to whole steps after the first one that followed a show.
  if (MFTimer->Interval() != kScrollMs) MFTimer->SetInterval(kScrollMs);
  Step();
}

void TTitleStrip::Step() {
  // The steps are counted from the clock, so a late tick, or the first one
  // after the strip was out of sight, draws it where it is by now.
  Refresh();
  FTitlePos = PosAt(StepsSinceStart());
  Canvas().Draw(FTitlePos, 0, FTitleBitmap);
}

void TTitleStrip::Scroll(bool on) {
  MFTimer->SetEnabled(false);
  if (!on || FOffScreen) return;
  // The next step when the clock gets there, on the grid of the cycle's
  // start: after a show that is less than a whole step away.
  const timing::Duration into = (Now() - FStartedAt) % timing::Millis(kScrollMs);
  const auto wait = timing::Millis(kScrollMs) - into;
  MFTimer->SetInterval(int((wait.count() + 999) / 1000));
  MFTimer->SetEnabled(true);
}

void TTitleStrip::CMShowingChanged(TMessage& message) {
  TPaintBox::CMShowingChanged(message);
  FOffScreen = message.WParam == 0;
  // Seen again: where the strip is by now, at once.
  if (!FOffScreen && FTitleLength > 0) Step();
  Scroll(FTitleLength > 0);
}

void TTitleStrip::CMSysColorChange(TMessage& message) {
  TPaintBox::CMSysColorChange(message);
  // The font must be recoloured before RenderTitle, which copies its glyphs from FFontBitmap.
  PrepareFont();
  MFTimer->SetEnabled(false);
  RenderTitle();
}
