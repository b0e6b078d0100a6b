// SPDX-License-Identifier: GPL-3.0-or-later
// A form's window on a real X server (an Xvfb of the test's own), covered
// and uncovered by the windows of another client; brought forward with a
// launch's startup id; kept in its normal state.
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PrivateX.h"
#include "platform/x11/StartupNotice.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/Messages.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtFormWindow.h"

namespace tk::qt {
namespace {

// One Xvfb and one QApplication on it for the whole test program.
QApplication& XApp() {
  static PrivateX server;
  static int argc = 1;
  static char name[] = "qv_qt_x11_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("DISPLAY", server.Display().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QUORVANE_PRESENT");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// What the server told Qt's connection of a window's cover, seen before the
// form's window sees it (the filter installed last hears first).
class CoverNotices final : public QAbstractNativeEventFilter {
 public:
  CoverNotices() { QCoreApplication::instance()->installNativeEventFilter(this); }
  bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if (e->response_type == XCB_VISIBILITY_NOTIFY)
      states.push_back(static_cast<const xcb_visibility_notify_event_t*>(message)->state);
    return false;
  }
  std::vector<int> states;
};

struct Listener : TGraphicControl {
  explicit Listener(TComponent* o) : TGraphicControl(o) {}
  void CMShowingChanged(TMessage& m) override { told.push_back(int(m.WParam)); }
  std::vector<int> told;
};

class QtCover : public ::testing::Test {
 protected:
  QtCover() {
    MessageQueue::Instance().Reset();
    other = xcb_connect(getenv("DISPLAY"), nullptr);
    desktop = std::make_unique<QtDesktop>();
    app = std::make_unique<TApplication>(*desktop, scheduler);
    form = new TForm(app.get());
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetLeft(100);
    form->SetTop(100);
    form->SetClientWidth(40);
    form->SetClientHeight(20);
    form->SetColor(clBlack);
    listener = new Listener(form);
    listener->SetParent(form);
    box = new TPaintBox(form);
    box->SetParent(form);
    box->SetBounds(30, 5, 10, 10);
    box->OnPaint = [this](TObject*) {
      ++box_paints;
      box->Canvas().Brush().Color = box_color;
      box->Canvas().FillRect(box->ClientRect());
    };
    form->Show();
    window = dynamic_cast<QtFormWindow*>(form->Host());
    Until([&] { return window->windowHandle()->isExposed(); });
    // A frame once on screen opens the direct path.
    box->Invalidate();
    form->PaintPending();
    MessageQueue::Instance().DispatchPending();
    listener->told.clear();
  }
  ~QtCover() override {
    app.reset();
    desktop.reset();
    MessageQueue::Instance().Reset();
    xcb_disconnect(other);
  }

  // Runs Qt's loop until `done`, for five seconds at most, the time the X
  // server may take to answer.
  static bool Until(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      MessageQueue::Instance().DispatchPending();
    }
    return done();
  }
  // Until the server has told the window of its cover `n` times in all.
  bool Heard(std::size_t n) {
    return Until([&] { return notices.states.size() >= n; });
  }

  // A window of the other client over the root at x, y, w, h, mapped.
  std::uint32_t Cover(int x, int y, int w, int h) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t cover = xcb_generate_id(other);
    const std::uint32_t values[] = {0x808080, 1};
    xcb_create_window(other, XCB_COPY_FROM_PARENT, cover, screen->root, std::int16_t(x),
                      std::int16_t(y), std::uint16_t(w), std::uint16_t(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(other, cover);
    xcb_flush(other);
    return cover;
  }
  void Move(std::uint32_t cover, int x, int y) {
    const std::uint32_t at[] = {std::uint32_t(x), std::uint32_t(y)};
    xcb_configure_window(other, cover, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
    xcb_flush(other);
  }
  void Unmap(std::uint32_t cover) {
    xcb_unmap_window(other, cover);
    xcb_flush(other);
  }
  // The form window's pixel at x, y as the screen shows it, 0xRRGGBB.
  std::uint32_t Shown(int x, int y) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        other,
        xcb_get_image(other, XCB_IMAGE_FORMAT_Z_PIXMAP, std::uint32_t(window->winId()),
                      std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
        nullptr);
    if (reply == nullptr) return 0xFFFFFFFF;
    const std::uint32_t pixel = *reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    std::free(reply);
    return pixel & 0xFFFFFF;
  }

  QApplication& qt = XApp();
  CoverNotices notices;
  xcb_connection_t* other = nullptr;
  QtScheduler scheduler;
  std::unique_ptr<QtDesktop> desktop;
  std::unique_ptr<TApplication> app;
  TForm* form = nullptr;
  Listener* listener = nullptr;
  TPaintBox* box = nullptr;
  QtFormWindow* window = nullptr;
  TColor box_color = clWhite;
  int box_paints = 0;
};

TEST_F(QtCover, CoveredWhollyTheFormSleepsAndUncoveredItPaintsTheCurrentStateAtOnce) {
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Path(), PresentPath::kDirect);
  ASSERT_TRUE(form->OnScreen());
  ASSERT_TRUE(Until([&] { return Shown(35, 10) == 0xFFFFFFu; }));

  // The form's window lies at 100, 100 to 140, 120. A frame begun before
  // the cover came is not put once it is there.
  const std::uint64_t frames = window->Frames();
  window->Present(form->ClientRect());
  const std::uint32_t cover = Cover(90, 90, 100, 100);
  ASSERT_TRUE(Until([&] { return !form->OnScreen(); }));
  EXPECT_TRUE(window->Covered());
  EXPECT_EQ(listener->told, (std::vector<int>{0}));
  window->EndFrame();
  EXPECT_EQ(window->Frames(), frames);

  // Nothing is composed, and nothing reaches the window.
  const int paints = box_paints;
  box_color = clRed;
  box->Invalidate();
  form->PaintPending();
  window->Present(form->ClientRect());
  window->EndFrame();
  MessageQueue::Instance().DispatchPending();
  EXPECT_EQ(box_paints, paints);
  EXPECT_EQ(window->Frames(), frames);

  // Moved to cover only the left half: seen again, the form paints the
  // box as it is now, and the window shows it.
  Move(cover, 20, 90);
  ASSERT_TRUE(Until([&] { return form->OnScreen(); }));
  EXPECT_FALSE(window->Covered());
  EXPECT_EQ(listener->told, (std::vector<int>{0, 1}));
  EXPECT_EQ(box_paints, paints + 1);
  EXPECT_GT(window->Frames(), frames);
  EXPECT_TRUE(Until([&] { return Shown(35, 10) == 0xFF0000u; }));

  // Gone, the cover leaves the left half to be drawn again: the server's
  // exposure is served from the current picture too.
  Unmap(cover);
  EXPECT_TRUE(Until([&] { return Shown(5, 5) == 0x000000u && Shown(35, 10) == 0xFF0000u; }));
  EXPECT_TRUE(form->OnScreen());
}

TEST_F(QtCover, APartlyCoveringWindowNeverStopsIt) {
  struct Place {
    int x, y, w, h;
  };
  // Over all of the window but one column or row of it, from each side.
  const Place places[] = {{90, 90, 49, 40}, {101, 90, 50, 40}, {90, 90, 60, 29}, {90, 101, 60, 30}};
  std::size_t seen = notices.states.size();
  for (const Place& p : places) {
    const std::uint32_t cover = Cover(p.x, p.y, p.w, p.h);
    ASSERT_TRUE(Heard(++seen)) << p.x << "," << p.y;
    EXPECT_EQ(notices.states.back(), XCB_VISIBILITY_PARTIALLY_OBSCURED) << p.x << "," << p.y;
    EXPECT_TRUE(form->OnScreen()) << p.x << "," << p.y;
    EXPECT_FALSE(window->Covered());
    // A frame still reaches the window.
    const std::uint64_t frames = window->Frames();
    box->Invalidate();
    form->PaintPending();
    EXPECT_GT(window->Frames(), frames) << p.x << "," << p.y;
    Unmap(cover);
    ASSERT_TRUE(Heard(++seen));
  }
  EXPECT_TRUE(listener->told.empty());
}

TEST_F(QtCover, ShownAgainUnderAWindowThatCoversItTheFormStaysAsleep) {
  form->Hide();
  ASSERT_TRUE(Until([&] { return !window->isVisible(); }));
  const std::uint32_t cover = Cover(0, 0, 640, 480);
  form->Show();
  ASSERT_TRUE(Until([&] { return window->Covered(); }));
  EXPECT_FALSE(form->OnScreen());
  Unmap(cover);
  EXPECT_TRUE(Until([&] { return form->OnScreen(); }));
}

// Every form has a fixed size: a maximise or full screen asked of it (by a
// window manager's keys, say) is undone at once, and a dialog's minimise
// too; the panel may be minimised.
TEST_F(QtCover, AFixedFormGoesBackToNormalFromMaximisedAndADialogFromMinimised) {
  for (Qt::WindowState asked : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
    window->setWindowState(asked);
    EXPECT_TRUE(Until([&] { return window->windowState() == Qt::WindowNoState; })) << asked;
  }
  window->setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  EXPECT_TRUE(window->isMinimized()) << "the panel may be minimised";
  window->setWindowState(Qt::WindowNoState);

  TForm* dialog = new TForm(app.get());
  dialog->SetClientWidth(30);
  dialog->SetClientHeight(20);
  dialog->SetPopupParent(form);
  dialog->Show();
  auto* dialog_window = dynamic_cast<QtFormWindow*>(dialog->Host());
  ASSERT_NE(dialog_window, nullptr);
  EXPECT_FALSE(dialog_window->windowFlags() &
               (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  for (Qt::WindowState asked : {Qt::WindowMinimized, Qt::WindowMaximized}) {
    dialog_window->setWindowState(asked);
    EXPECT_TRUE(Until([&] { return dialog_window->windowState() == Qt::WindowNoState; })) << asked;
    EXPECT_TRUE(dialog_window->isVisible());
  }
}

// The "remove" message in its 20-byte pieces: quoted, a NUL at its end, the
// last piece filled with NULs.
TEST(StartupNotice, TheRemoveMessageIsQuotedAndCutIntoPieces) {
  struct Case {
    std::string id;
    std::string text;
  };
  const Case cases[] = {
      {"a", "remove: ID=\"a\""},
      {"launcher-7_TIME42", "remove: ID=\"launcher-7_TIME42\""},
      {"with \"quote\" and \\", "remove: ID=\"with \\\"quote\\\" and \\\\\""},
      {"1234567", "remove: ID=\"1234567\""},  // 19 characters and the NUL: one piece
  };
  for (const Case& c : cases) {
    const auto pieces = x11::RemoveMessage(c.id);
    std::string joined;
    for (const auto& piece : pieces)
      joined.append(piece.data(), piece.size());
    ASSERT_EQ(pieces.size(), (c.text.size() + 1 + 19) / 20) << c.id;
    EXPECT_EQ(joined.substr(0, c.text.size() + 1), c.text + '\0') << c.id;
    EXPECT_EQ(joined.find_first_not_of('\0', c.text.size()), std::string::npos) << c.id;
  }
}

TEST(StartupNotice, TheTimeIsReadFromTheIdsEnd) {
  EXPECT_EQ(x11::TimeOf("gnome-shell-123-host-app-0_TIME98765"), 98765u);
  EXPECT_EQ(x11::TimeOf("_TIME1_TIME2"), 2u);
  EXPECT_EQ(x11::TimeOf("no time here"), 0u);
  EXPECT_EQ(x11::TimeOf("x_TIME"), 0u);
  EXPECT_EQ(x11::TimeOf("x_TIME99999999999"), 0u);  // more than the server's 32 bits
}

// A later start's startup id: the window carries it as _NET_STARTUP_ID, and
// "remove" for it goes to the clients listening on the root window (the
// launch feedback), once, with the activation.
TEST_F(QtCover, ALaunchsIdTagsTheWindowAndEndsTheLaunchFeedback) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(other, screen->root, XCB_CW_EVENT_MASK, &mask);
  auto atom = [this](const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        other, xcb_intern_atom(other, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
  };
  const xcb_atom_t begin = atom("_NET_STARTUP_INFO_BEGIN"), more = atom("_NET_STARTUP_INFO");
  xcb_flush(other);

  const std::string id = "launcher-host-quorvane-cdplayer-3_TIME4711";
  window->SetActivationToken(id);
  window->BringToFront();
  std::string message;
  auto read_messages = [&] {
    while (xcb_generic_event_t* e = xcb_poll_for_event(other)) {
      if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (m->type == begin) message.clear();
        if (m->type == begin || m->type == more)
          message.append(reinterpret_cast<const char*>(m->data.data8), 20);
      }
      std::free(e);
    }
    return message.find('\0') != std::string::npos;
  };
  ASSERT_TRUE(Until(read_messages)) << message;
  EXPECT_EQ(message.substr(0, message.find('\0')), "remove: ID=\"" + id + "\"");

  xcb_get_property_reply_t* p =
      xcb_get_property_reply(other,
                             xcb_get_property(other, 0, std::uint32_t(window->winId()),
                                              atom("_NET_STARTUP_ID"), atom("UTF8_STRING"), 0, 256),
                             nullptr);
  ASSERT_NE(p, nullptr);
  const std::string carried(static_cast<const char*>(xcb_get_property_value(p)),
                            std::size_t(xcb_get_property_value_length(p)));
  std::free(p);
  EXPECT_EQ(carried, id);

  // Used once: the next activation sends nothing.
  message.clear();
  window->BringToFront();
  // Once the server has answered the player's connection and then ours,
  // whatever it was sent is in our queue.
  xcb_connection_t* own = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
  std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  read_messages();
  EXPECT_TRUE(message.empty()) << message;
}

}  // namespace
}  // namespace tk::qt
