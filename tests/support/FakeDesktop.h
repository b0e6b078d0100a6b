// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/time/VirtualScheduler.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/Menus.h"
#include "toolkit/Native.h"
#include "toolkit/Tray.h"

namespace tk::testing {

// A window system that shows nothing and remembers what it was asked.
class FakeDesktop : public TDesktop {
 public:
  struct Box {
    std::string text;
    std::string caption;
    unsigned type;
  };
  struct HostLog {
    int presents = 0;
    TRect presented{};
    // Frames ended (every rectangle of a frame presented), and what to do
    // at the end of each, such as reading the picture as it is shown.
    int frames = 0;
    std::function<void()> on_frame;
    bool visible = false;
    bool enabled = true;
    bool minimized = false;
    int raises = 0;
    // Whether the window system moves the window itself (as a Wayland
    // compositor does), and the moves handed to it.
    bool system_move = false;
    int system_moves = 0;
    // The activation tokens the window was given, in order, and what each
    // activation (Restore, BringToFront) used: the token or "".
    std::vector<std::string> tokens;
    std::vector<std::string> activations;
    std::string caption;
    std::uint32_t style = 0;
    TRect bounds{};
    const TFormHost* owner = nullptr;  // the window this is a dialog of
    // What a screen reader was told, in order, with the virtual time (ms).
    struct Notice {
      const TControl* control;
      TAccessibleChange change;
      std::int64_t at_ms;
    };
    std::vector<Notice> accessible;
  };

  std::unique_ptr<TFormHost> CreateFormHost(TForm& form) override;
  int MessageBox(TForm*, const std::string& text, const std::string& caption,
                 unsigned type) override {
    boxes.push_back({text, caption, type});
    return box_answer;
  }
  void ShowHint(const std::string& text, TPoint, TColor) override { hints.push_back(text); }
  void HideHint() override { ++hint_hides; }
  TRect WorkArea() const override { return {0, 0, 1024, 768}; }
  bool IsActive() const override { return active; }
  TPoint ClientOrigin(const TForm& form) const override { return {form.Left(), form.Top()}; }
  void RunLoop() override {}
  void Quit() override { ++quits; }
  void ProcessEvents() override {}
  TPoint CursorPos() const override { return cursor; }
  int TrackPopupMenu(const std::vector<TMenuLine>& lines, TPoint screen) override;
  std::unique_ptr<TTrayHost> CreateTrayHost() override;
  // The file dialog: what it was asked to show, and the path the user picks
  // ("" cancels).
  struct FileDialog {
    std::string caption, folder, filter;
  };
  std::vector<FileDialog> file_dialogs;
  std::string file_to_open;
  std::string ChooseFileToOpen(TForm*, const std::string& caption, const std::string& folder,
                               const std::string& filter) override {
    file_dialogs.push_back({caption, folder, filter});
    return file_to_open;
  }

  std::vector<Box> boxes;
  int box_answer = IDOK;
  std::vector<std::string> hints;
  int hint_hides = 0;
  bool active = true;
  int quits = 0;
  // Whether a screen reader listens to the forms.
  bool reader = false;
  // The clock the notices are stamped with.
  const timing::Scheduler* clock = nullptr;
  // One log per form host made, in order.
  std::vector<std::shared_ptr<HostLog>> hosts;

  // The notification area: every request, with what it carried.
  struct TrayCall {
    enum Kind { Add, Modify, Delete } kind;
    HWND wnd = 0;
    std::uint32_t message = 0;
    std::string tip;
    int icon_width = 0;  // 0 x 0 when no picture came with it
    int icon_height = 0;
    std::vector<TPixel> icon;
  };
  struct TrayLog {
    std::vector<TrayCall> calls;
    int foregrounds = 0;
    int Count(TrayCall::Kind kind) const;
    // Every menu the icon was given, in order; the host while it lives, to
    // open the menu as the desktop would (its OnMenuOpening).
    std::vector<std::vector<TMenuLine>> menus;
    TTrayHost* host = nullptr;
  };
  // One log per tray host made, in order.
  std::vector<std::shared_ptr<TrayLog>> trays;
  bool tray_available = true;
  bool tray_accepts = true;      // what Add, Modify and Delete answer
  bool tray_takes_menu = false;  // what SetMenu answers: a desktop that opens the menu itself

  struct MenuPopup {
    std::vector<TMenuLine> lines;
    TPoint at;
  };
  std::vector<MenuPopup> menus;
  // Runs while a menu is open: the line the user picks, or -1 for none.
  std::function<int(const MenuPopup&)> menu_choice;
  TPoint cursor{};

  // A native widget as the user sees it: what it was last told to show.
  struct NativeLog {
    TNativeControl* control = nullptr;  // null once the widget is gone
    const TForm* form = nullptr;
    std::string name;  // the control's name when the widget was made
    std::string text;  // a caption, or an edit's text
    bool visible = false;
    bool enabled = false;
    bool focused = false;
    TRect bounds{};  // on the form's client area
    TFont font{};
    int tab_order = 0;
    bool tab_stop = false;
    TAlignment alignment = TAlignment::taLeftJustify;  // labels
    int max_length = 0;                                // edits
    bool is_default = false;                           // buttons
    bool is_cancel = false;
    bool read_only = false;  // list views
    bool hide_selection = false;
    std::vector<std::string> items;
    std::vector<int> images;    // each item's picture, -1 for none
    bool images_known = false;  // whether the view has an image list
    int selected = -1;
    int focused_item = -1;
    int editing = -1;  // the item whose editor is open
    std::string editor;
  };
  // One log per native widget made, in order.
  std::vector<std::shared_ptr<NativeLog>> natives;
  // The live widget of the control named `name`, or null.
  NativeLog* Native(const std::string& name);

  // The user's hands on native widgets. Nothing happens where a user could
  // not act: on a widget that is gone, hidden or disabled. Taking the focus
  // away from a list view closes its editor as Enter does.
  //
  // Clicks into an edit box and types `utf8`, one key press per character;
  // "\b" is Backspace, other control characters type nothing.
  void Type(const std::string& name, std::string_view utf8);
  void Click(const std::string& name);
  // Clicks an item of a list view: it becomes selected and focused.
  void ClickItem(const std::string& name, int index);
  // Clicks the label of the selected item; true when an editor opened.
  bool StartEdit(const std::string& name);
  // Puts `text` into the open editor and presses Enter.
  void FinishEdit(const std::string& name, const std::string& text);
  // Presses Escape in the open editor.
  void CancelEdit(const std::string& name);
  void RightClick(const std::string& name, TPoint screen);
  // Gives a widget the keyboard, as Tab or a click would.
  void Focus(NativeLog& log);
};

// A desktop, a virtual clock and an application, torn down in order.
class ToolkitFixture {
 public:
  ToolkitFixture();
  ~ToolkitFixture();

  // Moves the clock, handling posted messages and paints after every tick as
  // the event loop would.
  void Advance(int ms);
  void ProcessMessages();

  FakeDesktop desktop;
  timing::VirtualScheduler scheduler;
  TApplication* app;
};

}  // namespace tk::testing
