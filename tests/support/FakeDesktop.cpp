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
}  // namespace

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
