// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDesktop.h"

#include "toolkit/ComCtrls.h"
#include "toolkit/ImgList.h"
#include "toolkit/Messages.h"
#include "toolkit/StdCtrls.h"

namespace tk::testing {

namespace {

// Plays both the screen and the user for the toolkit: the form, widget and tray hosts write what
// they are told into logs, while calls such as Type and Click change those logs and call the
// control back. A widget's log holds only what its control has announced, and user actions go by
// that copy, so a forgotten announcement shows up in a test. The desktop shares the logs with the
// hosts, so they outlive them, and a null control or host marks one that has gone. ToolkitFixture
// joins the desktop to an application, a scheduler and the message queue.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The lead byte gives up its length bits: for C3 A9, n is 2, the mask 0x1F leaves 3, and the
    // next byte adds its low six bits to make U+00E9.
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    // The size check lets text cut off in the middle of a character end there instead of being
    // read past its end.
    for (int k = 1; k < n && i + std::size_t(k) < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
    out += c;
    i += std::size_t(n);
  }
  return out;
}

// The reverse of Decode, with the length chosen by the size of the character: U+00E9 is below
// 0x800 and becomes the two bytes C3 A9.
std::string Encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Copies what the control says about one aspect, and nothing else, so a
// change the control forgets to announce stays unseen, as on a real screen.
class FakeNative final : public TNativeHost {
 public:
  FakeNative(FakeDesktop& desktop, std::shared_ptr<FakeDesktop::NativeLog> log)
      : desktop_(desktop), log_(std::move(log)) {
    // Every aspect is read once at the start, with -1 for all items; from then on the log changes
    // only when the control announces something or the user acts.
    for (TNativeAspect a : {TNativeAspect::Bounds, TNativeAspect::Visible, TNativeAspect::Enabled,
                            TNativeAspect::Font, TNativeAspect::TabOrder, TNativeAspect::Text,
                            TNativeAspect::Options, TNativeAspect::Items, TNativeAspect::Selection})
      Changed(a, -1);
  }
  // The desktop still holds the log, and the null control is how Native, Focus and Type learn that
  // the widget is gone.
  ~FakeNative() override { log_->control = nullptr; }

  void Changed(TNativeAspect aspect, int item) override {
    TNativeControl& c = *log_->control;
    FakeDesktop::NativeLog& log = *log_;
    auto* label = dynamic_cast<TLabel*>(&c);
    auto* edit = dynamic_cast<TEdit*>(&c);
    auto* button = dynamic_cast<TButton*>(&c);
    auto* list = dynamic_cast<TListView*>(&c);
    switch (aspect) {
      case TNativeAspect::Bounds:
        log.bounds = c.FormBounds();
        break;
      case TNativeAspect::Visible:
        log.visible = c.VisibleOnForm();
        // A hidden widget loses the focus, as does a disabled one below, and neither gets it back
        // just by being shown or enabled again.
        if (!log.visible) log.focused = false;
        break;
      case TNativeAspect::Enabled:
        log.enabled = c.Enabled();
        if (!log.enabled) log.focused = false;
        break;
      case TNativeAspect::Font:
        log.font = c.Font();
        break;
      case TNativeAspect::TabOrder:
        log.tab_order = c.TabOrder();
        log.tab_stop = c.TabStop();
        break;
      case TNativeAspect::Text:
        if (label) log.text = label->Caption();
        if (edit) log.text = edit->Text();
        if (button) log.text = button->Caption();
        break;
      case TNativeAspect::Options:
        if (label) log.alignment = label->Alignment();
        if (edit) log.max_length = edit->MaxLength();
        if (button) {
          log.is_default = button->Default();
          log.is_cancel = button->Cancel();
        }
        if (list) {
          log.read_only = list->ReadOnly();
          log.hide_selection = list->HideSelection();
        }
        break;
      case TNativeAspect::Items:
        if (list) ReadItems(*list, item);
        break;
      case TNativeAspect::Selection:
        if (list) {
          log.selected = list->Selected() ? list->Selected()->Index() : -1;
          log.focused_item = list->ItemFocused() ? list->ItemFocused()->Index() : -1;
        }
        break;
    }
  }
  void SetFocus() override { desktop_.Focus(*log_); }
  bool Focused() const override { return log_->focused; }
  // An edit begun by the program: unlike StartEdit it does not ask the control for leave through
  // HostEditing. The editor opens with the caption from the log.
  void EditItem(int item) override {
    if (item < 0 || item >= int(log_->items.size())) return;
    desktop_.Focus(*log_);
    log_->editing = item;
    log_->editor = log_->items[std::size_t(item)];
  }

 private:
  void ReadItems(TListView& list, int item) {
    FakeDesktop::NativeLog& log = *log_;
    log.images_known = list.LargeImages() != nullptr;
    // Gives -1 both when the list has no images and when the item's index names none of them, so a
    // test can tell a missing picture from a shown one.
    auto image = [&list](const TListItem& i) {
      const TImageList* images = list.LargeImages();
      return images && images->Image(i.ImageIndex()) ? i.ImageIndex() : -1;
    };
    const int count = list.Items().Count();
    // With three items in the log and four in the list, item 3 is appended and item 1 replaced
    // alone, leaving the rest as they were. A negative item, one that would leave a gap in the
    // log, or one the list no longer has makes everything be read again.
    if (item < 0 || item > int(log.items.size()) || item >= count) {
      log.items.clear();
      log.images.clear();
      for (int i = 0; i < count; ++i) {
        log.items.push_back(list.Items()[i]->Caption());
        log.images.push_back(image(*list.Items()[i]));
      }
      return;
    }
    const TListItem& changed = *list.Items()[item];
    if (item == int(log.items.size())) {
      log.items.push_back(changed.Caption());
      log.images.push_back(image(changed));
    } else {
      log.items[std::size_t(item)] = changed.Caption();
      log.images[std::size_t(item)] = image(changed);
    }
  }

  FakeDesktop& desktop_;
  std::shared_ptr<FakeDesktop::NativeLog> log_;
};

class FakeHost final : public TFormHost {
 public:
  FakeHost(FakeDesktop& desktop, TForm& form, std::shared_ptr<FakeDesktop::HostLog> log)
      : desktop_(desktop), form_(form), log_(std::move(log)) {}
  void Present(const TRect& r) override {
    ++log_->presents;
    // The area grows over all presents; nothing here clears it between frames.
    log_->presented = log_->presented.Union(r);
  }
  void EndFrame() override {
    ++log_->frames;
    // The form hears at once that its frame is on screen, and only then does the test's own hook
    // run, with the frame already counted.
    form_.HostFramePresented();
    if (log_->on_frame) log_->on_frame();
  }
  void SetVisible(bool v) override { log_->visible = v; }
  void SetBounds(int l, int t, int w, int h) override { log_->bounds = Bounds(l, t, w, h); }
  void SetCaption(const std::string& c) override { log_->caption = c; }
  void SetWindowStyle(std::uint32_t s) override { log_->style = s; }
  void SetOwner(TFormHost* owner) override { log_->owner = owner; }
  void SetEnabled(bool e) override { log_->enabled = e; }
  void BringToFront() override { ++log_->raises; }
  void Minimize() override { log_->minimized = true; }
  void Restore() override { log_->minimized = false; }
  bool IsMinimized() const override { return log_->minimized; }
  bool AccessibilityActive() const override { return desktop_.reader; }
  void AccessibleChanged(TControl& control, TAccessibleChange change) override {
    // Milliseconds on the desktop's clock, or 0 while no clock is set.
    const std::int64_t at =
        desktop_.clock ? std::chrono::duration_cast<timing::Millis>(desktop_.clock->Now()).count()
                       : 0;
    log_->accessible.push_back({&control, change, at});
  }
  std::unique_ptr<TNativeHost> CreateNative(TNativeControl& control) override {
    auto log = std::make_shared<FakeDesktop::NativeLog>();
    // Filled in before FakeNative is made, whose constructor already reads the control through the
    // log.
    log->control = &control;
    log->form = &form_;
    log->name = control.Name();
    desktop_.natives.push_back(log);
    return std::make_unique<FakeNative>(desktop_, log);
  }

 private:
  FakeDesktop& desktop_;
  TForm& form_;
  std::shared_ptr<FakeDesktop::HostLog> log_;
};

class FakeTray final : public TTrayHost {
 public:
  FakeTray(const FakeDesktop& desktop, std::shared_ptr<FakeDesktop::TrayLog> log)
      : desktop_(desktop), log_(std::move(log)) {
    log_->host = this;
  }
  ~FakeTray() override { log_->host = nullptr; }
  bool SetMenu(const std::vector<TMenuLine>& lines) override {
    log_->menus.push_back(lines);
    // The menu is logged even when the answer is a refusal.
    return desktop_.tray_takes_menu;
  }
  bool Available() const override { return desktop_.tray_available; }
  bool Add(const TNotifyIconData& d) override { return Record(FakeDesktop::TrayCall::Add, d); }
  bool Modify(const TNotifyIconData& d) override {
    return Record(FakeDesktop::TrayCall::Modify, d);
  }
  bool Delete(const TNotifyIconData& d) override {
    return Record(FakeDesktop::TrayCall::Delete, d);
  }
  void SetForeground() override { ++log_->foregrounds; }

 private:
  bool Record(FakeDesktop::TrayCall::Kind kind, const TNotifyIconData& d) {
    // Sizes of 0 and no pixels stand for a call without an icon.
    FakeDesktop::TrayCall call{kind, d.Wnd, d.CallbackMessage, d.Tip, 0, 0, {}};
    if (d.Icon) {
      call.icon_width = d.Icon->Width();
      call.icon_height = d.Icon->Height();
      // The pixels are copied row by row, so the record stays as it was if the caller later
      // changes or frees the icon.
      for (int y = 0; y < d.Icon->Height(); ++y)
        call.icon.insert(call.icon.end(), d.Icon->Scanline(y),
                         d.Icon->Scanline(y) + d.Icon->Width());
    }
    log_->calls.push_back(std::move(call));
    return desktop_.tray_accepts;
  }

  const FakeDesktop& desktop_;
  std::shared_ptr<FakeDesktop::TrayLog> log_;
};
}  // namespace

int FakeDesktop::TrayLog::Count(TrayCall::Kind kind) const {
  int n = 0;
  for (const TrayCall& c : calls)
    n += c.kind == kind;
  return n;
}

std::unique_ptr<TTrayHost> FakeDesktop::CreateTrayHost() {
  trays.push_back(std::make_shared<TrayLog>());
  return std::make_unique<FakeTray>(*this, trays.back());
}

int FakeDesktop::TrackPopupMenu(const std::vector<TMenuLine>& lines, TPoint screen) {
  // Logged before the choice is made, so `menu_choice` sees the stored entry; without a chooser
  // the result is -1, as if nothing was picked.
  menus.push_back({lines, screen});
  return menu_choice ? menu_choice(menus.back()) : -1;
}

std::unique_ptr<TFormHost> FakeDesktop::CreateFormHost(TForm& form) {
  hosts.push_back(std::make_shared<HostLog>());
  return std::make_unique<FakeHost>(*this, form, hosts.back());
}

// --- native widgets ----------------------------------------------------------

FakeDesktop::NativeLog* FakeDesktop::Native(const std::string& name) {
  // Newest first, passing over widgets that are gone: when a form has been built again under the
  // same names, the live one is found.
  for (auto it = natives.rbegin(); it != natives.rend(); ++it)
    if ((*it)->control && (*it)->name == name) return it->get();
  return nullptr;
}

namespace {
// Gives null for a widget the user could not reach, whether hidden, disabled or on a form that is
// not shown; the actions then quietly do nothing.
FakeDesktop::NativeLog* Usable(FakeDesktop& desktop, const std::string& name) {
  FakeDesktop::NativeLog* log = desktop.Native(name);
  const bool reachable = log && log->visible && log->enabled && log->form->IsShown();
  return reachable ? log : nullptr;
}
}  // namespace

void FakeDesktop::Focus(NativeLog& log) {
  if (!log.control || !log.visible || !log.enabled) return;
  for (const auto& other : natives) {
    // Focus is kept for each form by itself, so widgets on other forms keep their mark.
    if (other.get() == &log || other->form != log.form || !other->control) continue;
    other->focused = false;
    if (other->editing >= 0) {
      auto* list = dynamic_cast<TListView*>(other->control);
      const int index = other->editing;
      // Leaving a list with an open editor accepts the text. The edit is closed in the log before
      // the control hears of it, so a handler that moves the focus again does not finish it twice.
      other->editing = -1;
      if (list) list->HostEdited(index, other->editor);
    }
  }
  // Asked again, because a handler run by HostEdited may have destroyed the widget.
  if (log.control) log.focused = true;
}

void FakeDesktop::Type(const std::string& name, std::string_view utf8) {
  NativeLog* log = Usable(*this, name);
  if (!log) return;
  Focus(*log);
  std::shared_ptr<NativeLog> keep;  // a handler may close the form meanwhile
  for (const auto& n : natives)
    if (n.get() == log) keep = n;
  for (char32_t typed : Decode(utf8)) {
    // Looked up afresh for each key, since the handlers of the key before may have closed the form
    // or disabled the field.
    auto* edit = dynamic_cast<TEdit*>(keep->control);
    if (!edit || !keep->enabled) return;
    // The key that comes back is the one used: a handler may swap it for another, or return 0,
    // which falls through to the last branch and types nothing.
    const char32_t key = edit->HostKeyPress(typed);
    edit = dynamic_cast<TEdit*>(keep->control);
    if (!edit) return;
    std::u32string text = Decode(keep->text);
    // The text is decoded, so a backspace takes off a whole character, not one byte of it.
    if (key == U'\b') {
      if (text.empty()) continue;
      text.pop_back();
    } else if (key >= 0x20 && key != 0x7F) {
      // The limit counts characters, not bytes, and 0 means none. A full field skips the key but
      // goes on with the next, so a later backspace still works.
      if (keep->max_length > 0 && int(text.size()) >= keep->max_length) continue;
      text += key;
    } else {
      continue;
    }
    // The log changes first, as a real field already shows the new text when its change is
    // reported.
    keep->text = Encode(text);
    edit->HostTextChanged(keep->text);
  }
}

void FakeDesktop::Click(const std::string& name) {
  NativeLog* log = Usable(*this, name);
  if (!log) return;
  // Only a tab stop takes the focus. This comes before the click, so an edit open elsewhere on the
  // form is accepted before the button's handler runs; if that destroys the button, the cast below
  // gives null and no click follows.
  if (log->tab_stop) Focus(*log);
  if (auto* button = dynamic_cast<TButton*>(log->control)) button->HostClick();
}

void FakeDesktop::ClickItem(const std::string& name, int index) {
  NativeLog* log = Usable(*this, name);
  auto* list = log ? dynamic_cast<TListView*>(log->control) : nullptr;
  if (!list || index < 0 || index >= int(log->items.size())) return;
  Focus(*log);
  // The log is set before the calls, so handlers find the new row there; the control hears of the
  // focused item first and the selection second.
  log->focused_item = index;
  log->selected = index;
  list->HostFocusItem(index);
  list->HostSelect(index);
}

// Needs a selected item and no open edit. The focus moves before the control is asked, so it stays
// on the list even when HostEditing refuses.
bool FakeDesktop::StartEdit(const std::string& name) {
  NativeLog* log = Usable(*this, name);
  auto* list = log ? dynamic_cast<TListView*>(log->control) : nullptr;
  if (!list || log->selected < 0 || log->editing >= 0) return false;
  Focus(*log);
  if (!list->HostEditing(log->selected)) return false;
  log->editing = log->selected;
  log->editor = log->items[std::size_t(log->selected)];
  return true;
}

void FakeDesktop::FinishEdit(const std::string& name, const std::string& text) {
  // Native rather than Usable, so an edit can still be ended after its list was hidden or
  // disabled.
  NativeLog* log = Native(name);
  auto* list = log ? dynamic_cast<TListView*>(log->control) : nullptr;
  if (!list || log->editing < 0) return;
  const int index = log->editing;
  // Closed before the call, so a handler may start the next edit. The item's caption in the log is
  // left alone: it changes only if the control announces it.
  log->editing = -1;
  log->editor = text;
  list->HostEdited(index, text);
}

void FakeDesktop::CancelEdit(const std::string& name) {
  NativeLog* log = Native(name);
  auto* list = log ? dynamic_cast<TListView*>(log->control) : nullptr;
  if (!list || log->editing < 0) return;
  const int index = log->editing;
  log->editing = -1;
  // The control hears only which item it was; the text in the editor is not passed on.
  list->HostEditCancelled(index);
}

void FakeDesktop::RightClick(const std::string& name, TPoint screen) {
  NativeLog* log = Usable(*this, name);
  if (!log) return;
  if (auto* list = dynamic_cast<TListView*>(log->control)) list->HostContextMenu(screen);
}

ToolkitFixture::ToolkitFixture() {
  // The queue and the palette are shared by the whole process, so what an earlier test left in
  // them is cleared before the application is made.
  MessageQueue::Instance().Reset();
  SystemPalette::Current().ResetToDefaults();
  app = new TApplication(desktop, scheduler);
  desktop.clock = &scheduler;
}

ToolkitFixture::~ToolkitFixture() {
  // The application goes first, so that messages posted while it is torn down are cleared as well
  // and do not reach the next test.
  delete app;
  MessageQueue::Instance().Reset();
}

void ToolkitFixture::ProcessMessages() {
  MessageQueue::Instance().DispatchPending();
}

// Waiting messages are handled before time moves, so a timer they start counts from the present
// moment. The scheduler is given the same dispatch to run as it advances, and the last call takes
// whatever is still queued when it returns.
void ToolkitFixture::Advance(int ms) {
  ProcessMessages();
  scheduler.Advance(timing::Millis(ms), [] { MessageQueue::Instance().DispatchPending(); });
  ProcessMessages();
}

}  // namespace tk::testing
