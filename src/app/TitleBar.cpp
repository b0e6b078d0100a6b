// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TitleBar.h"

#include "toolkit/Form.h"

using namespace tk;

namespace {

bool HasCaption(std::uint32_t style) {
  return (style & WS_CAPTION) == WS_CAPTION;
}

// Sizes the form around a client area of the given size. A caption comes
// with the thicker frame of a captioned window, so a single-border form
// changes its width too, by that frame.
void KeepClientSize(TForm& form, int clientWidth, int clientHeight) {
  form.SetBounds(form.Left(), form.Top(), form.Width() + clientWidth - form.ClientWidth(),
                 form.Height() + clientHeight - form.ClientHeight());
}

// The frame a border style draws around the client area, caption or not.
std::uint32_t FrameStyle(TFormBorderStyle border) {
  return border == TFormBorderStyle::bsDialog ? DS_MODALFRAME | WS_DLGFRAME : WS_BORDER;
}

}  // namespace

TTitlebar::TTitlebar(TComponent* owner) : TComponent(owner) {}

void TTitlebar::Loaded() {
  TComponent::Loaded();
}

TForm* TTitlebar::OwnerForm() const {
  return dynamic_cast<TForm*>(Owner());
}

void TTitlebar::SetVisible(bool value) {
  // Both operations look at FVisible as it was, so it is stored after them.
  if (!IsDesigning()) {
    if (value) {
      ShowTitlebar();
    } else {
      HideTitlebar();
    }
  }
  FVisible = value;
}

void TTitlebar::HideTitlebar() {
  TForm* form = OwnerForm();
  if (!form) return;
  const TFormBorderStyle border = form->BorderStyle();
  const bool framed = border == TFormBorderStyle::bsSingle ||
                      border == TFormBorderStyle::bsSizeable ||
                      border == TFormBorderStyle::bsDialog;
  if (!framed) return;
  std::uint32_t style = form->WindowStyle();
  if (!HasCaption(style)) return;

  // What is left is the frame the border style asks for: a thin line, or a
  // dialog's frame.
  style = (style & ~WS_CAPTION) | FrameStyle(border);
  // The form keeps its outer size, so its client area has just grown by the
  // caption; shrinking the form by as much gives the old client area. While
  // FVisible is false the form is short already: a caption put back since
  // then took its room from the client area, which now gets it back.
  const int width = form->ClientWidth();
  const int height = form->ClientHeight();
  form->SetWindowStyle(style);
  if (FVisible) KeepClientSize(*form, width, height);
  form->Repaint();
}

void TTitlebar::ShowTitlebar() {
  if (FVisible) return;
  TForm* form = OwnerForm();
  if (!form || form->BorderStyle() == TFormBorderStyle::bsNone) return;
  std::uint32_t style = form->WindowStyle();
  if (HasCaption(style)) return;

  style |= WS_CAPTION | FrameStyle(form->BorderStyle());
  const int width = form->ClientWidth();
  const int height = form->ClientHeight();
  form->SetWindowStyle(style);
  KeepClientSize(*form, width, height);
  form->Repaint();
}
