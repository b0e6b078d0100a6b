// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PanelKeys.h"

#include <memory>
#include <set>

#include "app/FMainForm.h"

using namespace tk;

namespace {

class TPanelKeys {
 public:
  explicit TPanelKeys(TMainForm& form) : form_(form) {}

  void KeyDown(std::uint16_t& key, TShiftState shift) {
    // Ctrl+O: the tray's "&Open Disc Image...", as desktop programs have it.
    if ((shift & (ssCtrl | ssAlt | ssShift)) == ssCtrl && key == 'O') {
      key = 0;
      if (form_.Enabled() && form_.OpenImage1->OnClick) form_.OpenImage1->OnClick(form_.OpenImage1);
      return;
    }
    if (shift & (ssCtrl | ssAlt)) return;
    if (key == 'S' && (shift & ssShift) != 0) {
      // Shift+S is the tray's "Shuffle", once however long it is held.
      if (down_.insert(key).second) form_.Shuffle1->Click();
      key = 0;
      return;
    }
    TControl* button = ButtonOf(key, shift);
    if (button == nullptr) return;
    // A key held down repeats its press without a release in between.
    const bool repeat = !down_.insert(key).second;
    key = 0;
    if (IsSeek(button)) {
      if (button == held_) {
        Press(button);  // the key repeats: one more step
        return;
      }
      LetGo();
      if (!Usable(button)) return;
      held_ = button;
      if (button->OnMouseDown) button->OnMouseDown(button, TMouseButton::mbLeft, ssLeft, 0, 0);
      return;
    }
    // Held, any other key presses its button once: a held E must not eject
    // and load again, nor a held space pause and play.
    if (repeat) return;
    // The mouse holds one button at a time, and so do the keys: a seek still
    // held ends before anything else is pressed.
    LetGo();
    Press(button);
  }

  void KeyUp(std::uint16_t& key, TShiftState) {
    down_.erase(key);
    if (held_ == nullptr || (key != VK_LEFT && key != VK_RIGHT)) return;
    key = 0;
    LetGo();
  }

 private:
  // The button a key stands for in the panel's present state, or null.
  TControl* ButtonOf(std::uint16_t key, TShiftState shift) const {
    const bool shifted = (shift & ssShift) != 0;
    if (key >= '1' && key <= '9') return form_.TrackButton[key - '0'];
    switch (key) {
      case VK_SPACE:
        return form_.PlayButton;
      case 'S':
        return form_.StopButton->Mode() == TMyStopButtonMode::Stop ? form_.StopButton : nullptr;
      case 'E':
        return form_.StopButton->Mode() != TMyStopButtonMode::Stop ? form_.StopButton : nullptr;
      case VK_LEFT:
        return shifted ? static_cast<TControl*>(form_.SkipBackButton) : form_.PrevButton;
      case VK_RIGHT:
        return shifted ? static_cast<TControl*>(form_.SkipNextButton) : form_.NextButton;
      case 'R':
        return form_.RepeatButton1;
      case 'N':
        // Opens the naming dialog through the button's click, ModeButton1Click.
        return form_.ModeButton1;
      case 'M':
        return form_.minimizeButton1;
      default:
        return nullptr;
    }
  }

  bool IsSeek(const TControl* b) const {
    return b == form_.SkipBackButton || b == form_.SkipNextButton;
  }
  // The button itself, not the window: keys only come while the window shows.
  static bool Usable(const TControl* b) { return b->Enabled() && b->Visible(); }

  static void Press(TControl* b) {
    if (Usable(b) && b->OnClick) b->OnClick(b);
  }

  // Releases the seek button a key holds, as the mouse's release would.
  void LetGo() {
    TControl* b = held_;
    held_ = nullptr;
    if (b != nullptr && b->OnMouseUp) b->OnMouseUp(b, TMouseButton::mbLeft, 0, 0, 0);
  }

  TMainForm& form_;
  TControl* held_ = nullptr;      // the seek button a Shift+arrow holds down
  std::set<std::uint16_t> down_;  // keys pressed and not yet released
};

}  // namespace

void BindPanelKeys(TMainForm& form) {
  auto keys = std::make_shared<TPanelKeys>(form);
  form.OnKeyDown = [keys](TObject*, std::uint16_t& key, TShiftState shift) {
    keys->KeyDown(key, shift);
  };
  form.OnKeyUp = [keys](TObject*, std::uint16_t& key, TShiftState shift) {
    keys->KeyUp(key, shift);
  };
}
