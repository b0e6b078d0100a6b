// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FakeDesktop.h"
#include "PixelGrid.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"

namespace controls_test {

// One letter per colour in the pictures below. clBtnHighlight resolves to
// white in the default palette, so a lit rim shows as '#'.
inline const tk::testing::Legend& PanelLegend() {
  static const tk::testing::Legend legend = {
      {tk::clBlack, '.'},  {tk::clWhite, '#'}, {tk::clBtnShadow, 'd'}, {tk::clLime, 'L'},
      {tk::clYellow, 'Y'}, {tk::clBlue, 'B'},  {tk::clRed, 'R'},       {tk::clFuchsia, 'F'},
      {0x004080FF, 'o'},   {0x007DBEFF, 'O'},  {tk::clSilver, 's'},    {tk::clGray, 'g'},
      {tk::clAqua, 'A'},   {tk::clGreen, 'G'},
  };
  return legend;
}

// A shown, borderless form covered by a black panel without bevel; controls
// go on the panel, whose client coordinates are the form's.
class PanelFixture : public ::testing::Test, public tk::testing::ToolkitFixture {
 protected:
  PanelFixture() {
    form = new tk::TForm(app);
    form->SetBorderStyle(tk::TFormBorderStyle::bsNone);
    form->SetColor(tk::clBlack);
    form->SetBounds(0, 0, 200, 64);
    panel = new tk::TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 64);
    panel->SetColor(tk::clBlack);
    panel->SetBevelOuter(tk::TPanelBevel::bvNone);
  }

  template <class C>
  C* Place(int left, int top) {
    auto* c = new C(form);
    c->SetParent(panel);
    c->SetLeft(left);
    c->SetTop(top);
    return c;
  }

  void ShowForm() {
    form->Show();
    ProcessMessages();
  }

  // The control's box as a picture, after pending paints have run.
  std::string Picture(const tk::TControl& c) { return PictureAt(c.BoundsRect()); }
  std::string PictureAt(const tk::TRect& formRect) {
    ProcessMessages();
    return tk::testing::Grid(form->Picture(), formRect, PanelLegend());
  }

  // Mouse input at form coordinates, drained as the event loop would.
  void Press(int x, int y, tk::TMouseButton b = tk::TMouseButton::mbLeft, tk::TShiftState s = 0) {
    form->HostMouseDown(b, s, x, y);
    ProcessMessages();
  }
  void Move(int x, int y) {
    form->HostMouseMove(0, x, y);
    ProcessMessages();
  }
  void Release(int x, int y, tk::TMouseButton b = tk::TMouseButton::mbLeft) {
    form->HostMouseUp(b, 0, x, y);
    ProcessMessages();
  }

  int Presents() const { return desktop.hosts.empty() ? 0 : desktop.hosts.front()->presents; }

  tk::TForm* form;
  tk::TPanel* panel;
};

}  // namespace controls_test
