// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QTemporaryDir>
#include <thread>

#include "QtTestApp.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/Messages.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtFormWindow.h"

namespace tk::qt {
namespace {

// Builds a black 40 by 20 form with one clickable paint box on it, shows it in a Qt window, and
// checks what crosses the border between the two. Mouse and key events are sent straight to the
// window and observed through the form's handlers; in the other direction, pictures, icons and
// palette colours are read back as Qt images or pixels. Further tests let Qt's own loop run and
// check that posted messages, timers and repaints are served by it. The message queue and the
// palettes are shared by the whole process, so each test starts by resetting them.
class QtHost : public ::testing::Test {
 protected:
  QtHost() {
    QtTestApp();
    MessageQueue::Instance().Reset();
    // The palette test changes these colours for the whole program. The box is painted in
    // clBtnHighlight, and the picture test expects that to be white whatever ran before.
    SystemPalette::Current().ResetToDefaults();
    QApplication::setPalette(QPalette());
    desktop = std::make_unique<QtDesktop>();
    app = std::make_unique<TApplication>(*desktop, scheduler);
    form = new TForm(app.get());
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetClientWidth(40);
    form->SetClientHeight(20);
    form->SetColor(clBlack);
    box = new TPaintBox(form);
    box->SetParent(form);
    // The box covers x 10 to 19 and y 5 to 14; the tests' coordinates are chosen around these
    // edges.
    box->SetBounds(10, 5, 10, 10);
    box->SetControlStyle(csCaptureMouse | csClickEvents);
    box->OnClick = [this](TObject*) { ++clicks; };
    box->OnPaint = [this](TObject*) {
      box->Canvas().Brush().Color = clBtnHighlight;
      box->Canvas().FillRect(box->ClientRect());
    };
    form->Show();
    window = dynamic_cast<QtFormWindow*>(form->Host());
  }
  ~QtHost() override {
    // The application holds on to the desktop and must go before it; the queue is emptied last,
    // when neither can post to it any more.
    app.reset();
    desktop.reset();
    MessageQueue::Instance().Reset();
  }
  // `held` is the state after the event, as Qt reports it: the left button on a press, no button
  // on its release.
  void Send(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(window->mapToGlobal(at)), Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(window, &e);
  }

  QtScheduler scheduler;
  std::unique_ptr<QtDesktop> desktop;
  std::unique_ptr<TApplication> app;
  TForm* form = nullptr;
  TPaintBox* box = nullptr;
  QtFormWindow* window = nullptr;
  int clicks = 0;
};

TEST_F(QtHost, TheWindowShowsTheClientAreaAndRoutesTheMouse) {
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->size(), QSize(40, 20));
  // Both presses hit the box at 12, 7. The second release, at x = 30, is past its last column, 19,
  // so only the first pair counts as a click.
  Send(QEvent::MouseButtonPress, {12, 7}, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, {12, 7}, Qt::NoButton);
  Send(QEvent::MouseButtonPress, {12, 7}, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, {30, 7}, Qt::NoButton);  // released outside
  EXPECT_EQ(clicks, 1);
}

TEST_F(QtHost, APictureSavedAsPngHasTheFormsPixels) {
  QTemporaryDir dir;
  const std::string path = QDir(dir.path()).filePath("form.png").toStdString();
  ASSERT_TRUE(SaveFormPicture(*form, path));
  const QImage image(QString::fromStdString(path));
  ASSERT_EQ(image.size(), QSize(40, 20));
  // Looks on both sides of the box's edges: 10, 5 is its first pixel, 19, 14 its last, and 20, 14
  // is already the form's black again.
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(10, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(19, 14), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(20, 14), qRgb(0, 0, 0));
}

TEST_F(QtHost, APaletteChangeRecoloursSystemColoursAndTellsTheForm) {
  int told = 0;
  struct Listener : TGraphicControl {
    Listener(TComponent* o, int& n) : TGraphicControl(o), n_(n) {}
    void CMSysColorChange(TMessage&) override { ++n_; }
    int& n_;
  };
  (new Listener(form, told))->SetParent(form);
  QPalette p = QApplication::palette();
  p.setColor(QPalette::Light, QColor(0x12, 0x34, 0x56));
  QApplication::setPalette(p);
  QApplication::processEvents();
  MessageQueue::Instance().DispatchPending();
  // A TColor keeps red in its lowest byte, so red 0x12, green 0x34, blue 0x56 reads 0x563412.
  EXPECT_EQ(ColorToRGB(clBtnHighlight), 0x563412u);
  // One palette change may be announced more than once, so only a lower bound is checked.
  EXPECT_GE(told, 1);
  // The test never invalidates the box, so the new colour at its corner shows that the change
  // itself led to a repaint.
  EXPECT_EQ(form->Picture().PixelAt(10, 5), PixelFromRGB(0x12, 0x34, 0x56));
}

TEST_F(QtHost, AMessagePostedFromAnotherThreadWakesTheEventLoop) {
  bool handled = false;
  const HWND wnd = AllocateHWnd([&](TMessage&) { handled = true; });
  // The thread is joined before the loop starts, so the message is already waiting. Nothing below
  // calls DispatchPending(): Qt's loop alone has to get it handled.
  std::thread([wnd] { PostMessage(wnd, WM_USER, 0, 0); }).join();
  QElapsedTimer t;
  t.start();
  while (!handled && t.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_TRUE(handled);
  DeallocateHWnd(wnd);
}

TEST_F(QtHost, WhatATimerPostsAndPaintsIsDoneInTheSameWake) {
  bool handled = false;
  const HWND wnd = AllocateHWnd([&](TMessage&) { handled = true; });
  bool fired = false;
  // The callback captures `id` by reference, so it must be declared before the timer starts; by
  // the time the loop runs the callback, it holds the real value.
  timing::Scheduler::TimerId id = timing::Scheduler::kNoTimer;
  id = scheduler.StartTimer(timing::Millis(1), timing::Millis(0), [&] {
    fired = true;
    scheduler.StopTimer(id);
    // Leaves two kinds of work behind, a repaint and a posted message, and serves neither itself.
    box->Invalidate();
    PostMessage(wnd, WM_USER, 0, 0);
  });
  // One pass of the loop at a time (the timed form of processEvents goes
  // on while there is anything to do); the timer is due, so none blocks long.
  for (int pass = 0; pass < 1000 && !fired; ++pass)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_TRUE(fired);
  // No further pass of the loop: the wake that fired the timer did both.
  EXPECT_TRUE(handled);
  EXPECT_FALSE(form->HasPendingPaint());
  DeallocateHWnd(wnd);
}

TEST_F(QtHost, OffscreenTheFramesGoThroughQtsPaintEvent) {
  box->Invalidate();
  // Brings a frame out first, the same steps that open the direct path on a real X server; here
  // the path must still be Qt's.
  form->PaintPending();
  EXPECT_EQ(window->Path(), PresentPath::kQt);
}

TEST_F(QtHost, TheFormsIconBecomesTheWindowsIconWithItsTransparency) {
  TBitmap icon(4, 4, clRed);
  icon.SetPixelAt(0, 0, 0x00000000);  // see-through
  form->SetIcon(icon);
  // Asked for at its own size, so no scaling mixes the clear corner with the red around it.
  const QImage shown = window->windowIcon().pixmap(4, 4).toImage();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
  EXPECT_EQ(shown.pixel(2, 2), qRgb(255, 0, 0));
}

TEST(QtMessageBox, ACarriageReturnStartsANewLine) {
  EXPECT_EQ(MessageBoxText("CD-Audio Device not read\ror being used"),
            "CD-Audio Device not read\nor being used");
  // The pair is one line break; replacing the carriage return by itself would leave two line
  // feeds.
  EXPECT_EQ(MessageBoxText("a\r\nb"), "a\nb");
}

}  // namespace
}  // namespace tk::qt

namespace tk::qt {
namespace {

TEST_F(QtHost, KeysReachTheFormAsVirtualKeys) {
  std::vector<std::pair<std::uint16_t, TShiftState>> downs;
  std::vector<std::uint16_t> ups;
  form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState shift) {
    downs.push_back({key, shift});
  };
  form->OnKeyUp = [&](TObject*, std::uint16_t& key, TShiftState) { ups.push_back(key); };
  auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers mods, bool repeat = false) {
    // The text is left empty, so the virtual key has to come from Qt's key code.
    QKeyEvent e(type, key, mods, QString(), repeat);
    QApplication::sendEvent(window, &e);
  };
  send(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  send(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  send(QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
  send(QEvent::KeyRelease, Qt::Key_Left, Qt::ShiftModifier, true);  // auto-repeat: not a release
  send(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier);
  send(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);  // not one of ours
  EXPECT_EQ(downs, (std::vector<std::pair<std::uint16_t, TShiftState>>{
                       {VK_SPACE, 0}, {VK_LEFT, ssShift}, {std::uint16_t('S'), 0}}));
  // Left is missing because its only release was an auto-repeat, and S because it was never
  // released.
  EXPECT_EQ(ups, (std::vector<std::uint16_t>{VK_SPACE}));
}

}  // namespace
}  // namespace tk::qt
