#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/time/VirtualScheduler.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/Menus.h"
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
    bool visible = false;
    bool enabled = true;
    bool minimized = false;
    int raises = 0;
    std::string caption;
    std::uint32_t style = 0;
    TRect bounds{};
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

  std::vector<Box> boxes;
  int box_answer = IDOK;
  std::vector<std::string> hints;
  int hint_hides = 0;
  bool active = true;
  int quits = 0;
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
  };
  // One log per tray host made, in order.
  std::vector<std::shared_ptr<TrayLog>> trays;
  bool tray_available = true;
  bool tray_accepts = true;  // what Add, Modify and Delete answer

  struct MenuPopup {
    std::vector<TMenuLine> lines;
    TPoint at;
  };
  std::vector<MenuPopup> menus;
  // Runs while a menu is open: the line the user picks, or -1 for none.
  std::function<int(const MenuPopup&)> menu_choice;
  TPoint cursor{};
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
