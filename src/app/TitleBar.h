// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/Component.h"

namespace tk {
class TForm;
}

// Removes or restores the caption bar of the form that owns it. The outer
// height follows, so the client area keeps its size either way.
class TTitlebar : public tk::TComponent {
 public:
  explicit TTitlebar(tk::TComponent* owner);

  bool Visible() const { return FVisible; }
  // In a designer the value is only recorded.
  void SetVisible(bool value);

  void Loaded() override;

 private:
  tk::TForm* OwnerForm() const;
  void HideTitlebar();
  void ShowTitlebar();

  // Whether the caption is shown, as far as the height is concerned: the form
  // is shorter by a caption exactly while this is false.
  bool FVisible = true;
};
