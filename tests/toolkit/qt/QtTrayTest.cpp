// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "QtTestApp.h"
#include "toolkit/Messages.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtTray.h"

namespace tk::qt {
namespace {

// Runs the tray host in a session without a notification area and checks what it still has to do
// there: keep the picture and tip ready, and turn activations into messages. The fixture fills one
// icon record that the tests add, modify and delete, while clicks come in through Activated() or
// Qt's own signal. The host posts each reported click to the record's window, so nothing shows up
// until Reports() has dispatched the queue.
constexpr std::uint32_t kCallback = WM_USER + 1;

// Qt's objects need the application first.
struct WithApp {
  WithApp() { QtTestApp(); }
};

// Bases are built before members, so WithApp has run by the time host and picture are constructed.
// As a member declared after them it would come too late.
class QtTray : public ::testing::Test, private WithApp {
 protected:
  QtTray() {
    MessageQueue::Instance().Reset();
    // Only LParam is kept, since that is where the callback message carries the mouse message;
    // other messages to this window are ignored.
    wnd = AllocateHWnd([this](TMessage& m) {
      if (m.Msg == kCallback) reported.push_back(std::uint32_t(m.LParam));
    });
    picture.SetPixelAt(0, 0, 0);  // a see-through corner
    data.Wnd = wnd;
    data.CallbackMessage = kCallback;
    data.Icon = &picture;
    data.Tip = "Quorvane CD Player";
  }
  ~QtTray() override { MessageQueue::Instance().Reset(); }

  std::vector<std::uint32_t> Reports() {
    MessageQueue::Instance().DispatchPending();
    // Hands over the reports and leaves the list empty, so a second call returns only what came
    // after the first.
    return std::exchange(reported, {});
  }

  QtTrayHost host;
  HWND wnd = 0;
  TBitmap picture{4, 4, clYellow};
  TNotifyIconData data;
  std::vector<std::uint32_t> reported;
};

TEST_F(QtTray, OffscreenHasNoNotificationAreaAndSaysSoOnce) {
  EXPECT_FALSE(host.Available());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(host.Add(data));
  host.Modify(data);
  host.Delete(data);
  host.Add(data);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string said = "has no notification area";
  const std::size_t at = err.find(said);
  ASSERT_NE(at, std::string::npos) << err;
  // Searching again from at + 1 would find a repeat from Modify, Delete or the second Add.
  EXPECT_EQ(err.find(said, at + 1), std::string::npos) << "said once only: " << err;
}

// Off X11 Qt has no way to wait for a tray that comes later; asked to show
// an icon without one, it only complains on stderr. It is not asked.
TEST_F(QtTray, WithoutATrayOffX11QtIsNotAskedToShowTheIconNorComplains) {
  ::testing::internal::CaptureStderr();
  host.Add(data);
  data.Tip = "Track 2";
  host.Modify(data);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(host.Icon().isVisible());
  EXPECT_EQ(err.find("QObject"), std::string::npos) << err;
  EXPECT_EQ(err.find("systemTrayWindowChanged"), std::string::npos) << err;
}

TEST_F(QtTray, TakesPictureAndTipAsGiven) {
  ::testing::internal::CaptureStderr();
  host.Add(data);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(host.Icon().toolTip(), "Quorvane CD Player");
  // Asked for at the bitmap's own size of 4 by 4, so no scaling blurs the pixels compared below.
  const QImage shown = host.Icon().icon().pixmap(4, 4).toImage();
  ASSERT_EQ(shown.size(), QSize(4, 4));
  EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
  EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 255, 0));

  // Text that looks like markup is shown as written.
  data.Tip = "<b>Rock</b> & Roll";
  host.Modify(data);
  EXPECT_EQ(host.Icon().toolTip(),
            "<p style='white-space:pre'>&lt;b&gt;Rock&lt;/b&gt; &amp; Roll</p>");

  data.Icon = nullptr;
  host.Modify(data);
  EXPECT_TRUE(host.Icon().icon().isNull());
  EXPECT_FALSE(host.Icon().isVisible()) << "nothing to show without a picture";
}

TEST_F(QtTray, ActivationsArePostedAsMouseMessages) {
  ::testing::internal::CaptureStderr();
  host.Add(data);
  ::testing::internal::GetCapturedStderr();
  // Add fails here for want of a tray, yet the record is kept, so activations still know their
  // window and message.
  host.Activated(QSystemTrayIcon::Trigger);
  host.Activated(QSystemTrayIcon::DoubleClick);
  host.Activated(QSystemTrayIcon::Context);
  host.Activated(QSystemTrayIcon::MiddleClick);
  host.Activated(QSystemTrayIcon::Unknown);
  // Five activations give three messages: the middle click and the unknown reason are dropped.
  EXPECT_EQ(Reports(), (std::vector<std::uint32_t>{WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP}));

  // The signal that Qt emits goes the same way.
  emit host.Icon().activated(QSystemTrayIcon::Trigger);
  EXPECT_EQ(Reports(), (std::vector<std::uint32_t>{WM_LBUTTONUP}));
}

TEST_F(QtTray, NothingIsReportedForAnIconNotAdded) {
  // Tried once before Add and once after Delete; neither may post anything.
  host.Activated(QSystemTrayIcon::Trigger);
  ::testing::internal::CaptureStderr();
  host.Add(data);
  host.Delete(data);
  ::testing::internal::GetCapturedStderr();
  host.Activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(Reports().empty());
  EXPECT_FALSE(host.Modify(data));
}

TEST_F(QtTray, ClicksOnOurOwnWindowsAreNotTrayClicks) {
  ::testing::internal::CaptureStderr();
  host.Add(data);
  ::testing::internal::GetCapturedStderr();
  QWidget window;
  window.resize(20, 20);
  window.show();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(5, 5), window.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &e);
  }
  EXPECT_TRUE(Reports().empty());
  host.Activated(QSystemTrayIcon::Trigger);
  EXPECT_EQ(Reports(), (std::vector<std::uint32_t>{WM_LBUTTONUP}))
      << "activations still count: no tray window has spoken";
}

}  // namespace
}  // namespace tk::qt
