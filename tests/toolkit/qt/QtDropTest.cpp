// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/Messages.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtFormWindow.h"

namespace tk::qt {
namespace {

// A shown form whose drops are written down.
class QtDrop : public ::testing::Test {
 protected:
  // The message queue is shared by the whole process, so it is emptied before anything is built
  // here and again in the destructor; a message posted by one test then cannot turn up in the
  // next. The cast waits until Show(), and gives null if the host is some other kind of window.
  QtDrop() {
    QtTestApp();
    MessageQueue::Instance().Reset();
    desktop = std::make_unique<QtDesktop>();
    app = std::make_unique<TApplication>(*desktop, scheduler);
    form = new TForm(app.get());
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetClientWidth(40);
    form->SetClientHeight(20);
    form->OnDropFiles = [this](TObject* sender, const std::vector<std::string>& paths) {
      EXPECT_EQ(sender, form);
      drops.push_back(paths);
    };
    form->Show();
    window = dynamic_cast<QtFormWindow*>(form->Host());
  }
  ~QtDrop() override {
    // The application was built on a reference to the desktop, so it goes first. Both are reset by
    // hand, not left to the members' own destruction, so that the queue is emptied after they are
    // gone.
    app.reset();
    desktop.reset();
    MessageQueue::Instance().Reset();
  }

  // Drags `urls` over the window; whether the window would take them.
  bool Enter(const QList<QUrl>& urls) {
    // The event keeps only a pointer to the data, which is why the data is a member and is
    // refilled for each drag.
    data.setUrls(urls);
    QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &e);
    return e.isAccepted();
  }
  bool Drop(const QList<QUrl>& urls) {
    data.setUrls(urls);
    QDropEvent e(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &e);
    return e.isAccepted();
  }

  QtScheduler scheduler;
  std::unique_ptr<QtDesktop> desktop;
  std::unique_ptr<TApplication> app;
  TForm* form = nullptr;
  QtFormWindow* window = nullptr;
  QMimeData data;
  std::vector<std::vector<std::string>> drops;
};

TEST_F(QtDrop, LocalFilesReachTheFormOnceTheDropIsOver) {
  ASSERT_NE(window, nullptr);
  // One local file is enough for the drag to be taken. The web address between the two is left out
  // and the others keep their order, both in a single call of the handler.
  const QList<QUrl> urls = {QUrl::fromLocalFile("/tmp/one disc.cue"),
                            QUrl("https://example.org/other.cue"),
                            QUrl::fromLocalFile("/tmp/two.toc")};
  EXPECT_TRUE(Enter(urls));
  EXPECT_TRUE(Drop(urls));
  EXPECT_TRUE(drops.empty());  // not inside the drag itself
  QApplication::processEvents();
  EXPECT_EQ(drops, (std::vector<std::vector<std::string>>{{"/tmp/one disc.cue", "/tmp/two.toc"}}));
}

TEST_F(QtDrop, NothingLocalIsNotTaken) {
  const QList<QUrl> web = {QUrl("https://example.org/disc.cue")};
  EXPECT_FALSE(Enter(web));
  EXPECT_FALSE(Drop(web));
  data.setText("just text");
  QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &e);
  EXPECT_FALSE(e.isAccepted());
  // An accepted drop is handed on only when the loop runs, so without this pass the check below
  // would prove nothing.
  QApplication::processEvents();
  EXPECT_TRUE(drops.empty());
}

TEST_F(QtDrop, ADisabledFormOrOneThatTakesNoFilesRefusesTheDrag) {
  const QList<QUrl> urls = {QUrl::fromLocalFile("/tmp/disc.cue")};
  form->SetEnabled(false);
  EXPECT_FALSE(Enter(urls));
  // A drop that was under way when the form was disabled is not handed on.
  form->HostDropFiles({"/tmp/disc.cue"});
  EXPECT_TRUE(drops.empty());

  form->SetEnabled(true);
  // The form is enabled again first, so this refusal can only come from the missing handler.
  form->OnDropFiles = nullptr;
  EXPECT_FALSE(Enter(urls));
}

}  // namespace
}  // namespace tk::qt
