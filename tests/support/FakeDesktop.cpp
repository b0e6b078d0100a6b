#include "FakeDesktop.h"

#include "toolkit/Messages.h"

namespace tk::testing {

namespace {
class FakeHost final : public TFormHost {
 public:
  explicit FakeHost(std::shared_ptr<FakeDesktop::HostLog> log) : log_(std::move(log)) {}
  void Present(const TRect& r) override {
    ++log_->presents;
    log_->presented = log_->presented.Union(r);
  }
  void SetVisible(bool v) override { log_->visible = v; }
  void SetBounds(int l, int t, int w, int h) override { log_->bounds = Bounds(l, t, w, h); }
  void SetCaption(const std::string& c) override { log_->caption = c; }
  void SetWindowStyle(std::uint32_t s) override { log_->style = s; }
  void SetEnabled(bool e) override { log_->enabled = e; }
  void BringToFront() override { ++log_->raises; }
  void Minimize() override { log_->minimized = true; }
  void Restore() override { log_->minimized = false; }
  bool IsMinimized() const override { return log_->minimized; }

 private:
  std::shared_ptr<FakeDesktop::HostLog> log_;
};

class FakeTray final : public TTrayHost {
 public:
  FakeTray(const FakeDesktop& desktop, std::shared_ptr<FakeDesktop::TrayLog> log)
      : desktop_(desktop), log_(std::move(log)) {}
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
    FakeDesktop::TrayCall call{kind, d.Wnd, d.CallbackMessage, d.Tip, 0, 0, {}};
    if (d.Icon) {
      call.icon_width = d.Icon->Width();
      call.icon_height = d.Icon->Height();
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
  menus.push_back({lines, screen});
  return menu_choice ? menu_choice(menus.back()) : -1;
}

std::unique_ptr<TFormHost> FakeDesktop::CreateFormHost(TForm&) {
  hosts.push_back(std::make_shared<HostLog>());
  return std::make_unique<FakeHost>(hosts.back());
}

ToolkitFixture::ToolkitFixture() {
  MessageQueue::Instance().Reset();
  SystemPalette::Current().ResetToDefaults();
  app = new TApplication(desktop, scheduler);
}

ToolkitFixture::~ToolkitFixture() {
  delete app;
  MessageQueue::Instance().Reset();
}

void ToolkitFixture::ProcessMessages() {
  MessageQueue::Instance().DispatchPending();
}

void ToolkitFixture::Advance(int ms) {
  ProcessMessages();
  scheduler.Advance(timing::Millis(ms), [] { MessageQueue::Instance().DispatchPending(); });
  ProcessMessages();
}

}  // namespace tk::testing
