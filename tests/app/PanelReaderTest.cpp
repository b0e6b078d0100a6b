// SPDX-License-Identifier: GPL-3.0-or-later
// The real panel read through Qt's own accessibility API, offscreen: what a
// screen reader finds on it, and what its presses do.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>

#include "MainFormFixture.h"
#include "QtTestApp.h"
#include "platform/cdaudio/Mci.h"
#include "toolkit/qt/QtAccessible.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtFormWindow.h"

using namespace tk;
using namespace cdaudio;

namespace {

class ReaderTest : public MainFormTest {
 protected:
  ReaderTest() {
    QtTestApp();
    qt_desktop = std::make_unique<tk::qt::QtDesktop>();
    delete app;
    app = new TApplication(*qt_desktop, scheduler);
    // Offscreen no reader can listen: the events that would go to one come here.
    tk::qt::SetAccessibleEventSink([this](QAccessibleEvent* e) {
      QAccessibleInterface* iface = e->accessibleInterface();
      const auto at = std::chrono::duration_cast<timing::Millis>(scheduler.Now()).count();
      events.push_back({e->type(), iface ? iface->text(QAccessible::Name) : QString(), iface, at});
    });
  }
  ~ReaderTest() override {
    tk::qt::SetAccessibleEventSink({});
    delete form;
    form = nullptr;
    delete app;
    app = nullptr;
    qt_desktop.reset();
  }

  QAccessibleInterface* Root() {
    return QAccessible::queryAccessibleInterface(dynamic_cast<tk::qt::QtFormWindow*>(form->Host()));
  }
  // The panel's controls as a reader walks them.
  std::vector<QAccessibleInterface*> Items() {
    std::vector<QAccessibleInterface*> items;
    QAccessibleInterface* root = Root();
    for (int i = 0; root && i < root->childCount(); ++i)
      items.push_back(root->child(i));
    return items;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (QAccessibleInterface* i : Items())
      names.push_back(i->text(QAccessible::Name).toStdString());
    return names;
  }
  QAccessibleInterface* Find(const std::string& name) {
    for (QAccessibleInterface* i : Items())
      if (i->text(QAccessible::Name).toStdString() == name) return i;
    return nullptr;
  }
  std::string Time() {
    for (QAccessibleInterface* i : Items())
      if (i->text(QAccessible::Description) == QLatin1String("Time"))
        return i->text(QAccessible::Name).toStdString();
    return "(no time display)";
  }
  // Does what a reader asks of a control; false when it has no actions.
  bool Act(QAccessibleInterface* item, const QString& action) {
    QAccessibleActionInterface* actions = item ? item->actionInterface() : nullptr;
    if (!actions) return false;
    actions->doAction(action);
    ProcessMessages();
    return true;
  }
  // Presses a control by name, as a reader does; false when there is none.
  bool PressNamed(const std::string& name) {
    return Act(Find(name), QAccessibleActionInterface::pressAction());
  }
  static QStringList ActionsOf(QAccessibleInterface* item) {
    QAccessibleActionInterface* actions = item ? item->actionInterface() : nullptr;
    return actions ? actions->actionNames() : QStringList{"(no action interface)"};
  }
  QRect OnScreen(int x, int y, int w, int h) {
    const QPoint origin = dynamic_cast<tk::qt::QtFormWindow*>(form->Host())->mapToGlobal(QPoint());
    return {origin + QPoint(x, y), QSize(w, h)};
  }

  struct Event {
    QAccessible::Event type;
    QString name;
    QAccessibleInterface* iface;
    std::int64_t at_ms;
  };
  std::vector<Event> events;
  std::unique_ptr<tk::qt::QtDesktop> qt_desktop;
};

TEST_F(ReaderTest, EveryControlIsItsOwnChildInReadingOrderWithRoleStateRectangleAndActions) {
  Insert(std::vector<int>(12, 30));
  Start();
  Advance(3000);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  const QStringList press = {QAccessibleActionInterface::pressAction()};
  const QStringList steps = {QAccessibleActionInterface::increaseAction(),
                             QAccessibleActionInterface::decreaseAction()};
  enum Kind { Push, Toggle, Slider, Text };
  struct Row {
    std::string name;
    Kind kind;
    QRect rect;  // on the form
  };
  auto button = [](int x, int y) { return QRect(x, y, 18, 18); };
  const std::string title = form->PaintBox1->TitleText();
  const Row rows[] = {
      // The top row: power, the volume bar (inside the black panel), the
      // first five track buttons.
      {"Power", Push, button(15, 8)},
      {"Volume Control", Slider, {181, 12, 15, 16}},
      {"Track 1", Push, button(208, 8)},
      {"Track 2", Push, button(232, 8)},
      {"Track 3", Push, button(256, 8)},
      {"Track 4", Push, button(280, 8)},
      {"Track 5", Push, button(304, 8)},
      // The second: minimise, the title strip, the other track buttons; the
      // 20-button is hidden on a 12-track disc.
      {"Minimize", Push, button(15, 28)},
      {title, Text, {52, 31, 145, 11}},
      {"Track 6", Push, button(208, 28)},
      {"Track 7", Push, button(232, 28)},
      {"Track 8", Push, button(256, 28)},
      {"Track 9", Push, button(280, 28)},
      {"Tracks 10 to 19", Push, button(304, 28)},
      // The bottom row: repeat, naming, the time, the transport.
      {"Non Repeat", Toggle, button(48, 48)},
      {"Set disc Name", Push, button(72, 48)},
      {"Track 1, 0:03", Text, {96, 48, 65, 17}},
      {"Prev Track", Push, button(208, 48)},
      {"Seek Backward", Push, button(232, 48)},
      {"Pause", Push, button(256, 48)},
      {"Seek Forward", Push, button(280, 48)},
      {"Next Track", Push, button(304, 48)},
      {"Stop", Push, button(328, 48)},
  };
  ASSERT_FALSE(title.empty());
  const std::vector<QAccessibleInterface*> items = Items();
  ASSERT_EQ(items.size(), std::size(rows)) << ::testing::PrintToString(Names());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Row& row = rows[i];
    QAccessibleInterface* item = items[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(item->text(QAccessible::Name).toStdString(), row.name);
    EXPECT_EQ(item->parent(), Root());
    EXPECT_EQ(Root()->indexOfChild(item), int(i));
    EXPECT_EQ(item->rect(),
              OnScreen(row.rect.x(), row.rect.y(), row.rect.width(), row.rect.height()));
    EXPECT_EQ(Root()->childAt(item->rect().center().x(), item->rect().center().y()), item);
    const QAccessible::State state = item->state();
    EXPECT_FALSE(state.disabled);
    EXPECT_FALSE(state.invisible);
    EXPECT_EQ(bool(state.checkable), row.kind == Toggle);
    EXPECT_FALSE(state.checked);
    switch (row.kind) {
      case Push:
      case Toggle:
        EXPECT_EQ(item->role(), QAccessible::Button);
        EXPECT_EQ(ActionsOf(item), press);
        break;
      case Slider: {
        EXPECT_EQ(item->role(), QAccessible::Slider);
        QAccessibleValueInterface* value = item->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toInt(), form->Volumebar->Volume());
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), 8);
        EXPECT_EQ(ActionsOf(item), steps);
        break;
      }
      case Text: {
        EXPECT_EQ(item->role(), QAccessible::StaticText);
        EXPECT_EQ(item->actionInterface(), nullptr);
        QAccessibleTextInterface* text = item->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), QString::fromStdString(row.name));
        break;
      }
    }
  }
  // The meter's columns and the digits are not items of their own.
  EXPECT_EQ(tk::qt::AccessibleInterfaceOf(*dynamic_cast<tk::qt::QtFormWindow*>(form->Host()),
                                          *form->LBar[0]),
            nullptr);
}

TEST_F(ReaderTest, APressDoesWhatAClickDoesAndTheNamesFollow) {
  Insert({30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30});
  Start();
  Advance(5000);
  ASSERT_EQ(Time(), "Track 1, 0:05");

  ASSERT_TRUE(PressNamed("Pause"));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
  EXPECT_EQ(Find("Pause"), nullptr);
  EXPECT_NE(Find("Play"), nullptr);
  EXPECT_EQ(Time(), "Track 1, 0:05, paused");

  ASSERT_TRUE(PressNamed("Play"));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_NE(Find("Pause"), nullptr);

  device.log.clear();
  ASSERT_TRUE(PressNamed("Track 3"));
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop", "seek 3 00:00", "play"}));
  // As on the digits: the new track at once, its time with the next tick.
  EXPECT_EQ(Time().substr(0, 9), "Track 3, ");

  // A seek pressed by a reader is one step: the press's own step, then the
  // release seeks there and plays on.
  Advance(2000);
  ASSERT_EQ(Time(), "Track 3, 0:02");
  device.log.clear();
  ASSERT_TRUE(PressNamed("Seek Forward"));
  EXPECT_EQ(Time(), "Track 3, 0:03");
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop", "seek 3 00:03", "play"}));
  Advance(2000);  // no repeat follows
  EXPECT_EQ(Time(), "Track 3, 0:05");

  // The two-press entry: the 10-button shows the buttons of tracks 10 to
  // 13, the rest leave the tree; the second press plays the track.
  ASSERT_TRUE(PressNamed("Tracks 10 to 19"));
  EXPECT_EQ(Find("Tracks 10 to 19"), nullptr);
  for (const char* shown : {"Track 10", "Track 11", "Track 12", "Track 13"})
    EXPECT_NE(Find(shown), nullptr) << shown;
  for (const char* gone : {"Track 1", "Track 4", "Track 14", "Track 19"})
    EXPECT_EQ(Find(gone), nullptr) << gone;
  EXPECT_EQ(Time().substr(0, 28), "Choosing track 10 to 13, 0:0");
  device.log.clear();
  ASSERT_TRUE(PressNamed("Track 12"));
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop", "seek 12 00:00", "play"}));
  Advance(500);
  EXPECT_EQ(Time(), "Track 12, 0:00");
  EXPECT_NE(Find("Track 1"), nullptr);
  EXPECT_NE(Find("Tracks 10 to 19"), nullptr);

  // The repeat button latches.
  QAccessibleInterface* repeat = Find("Non Repeat");
  ASSERT_NE(repeat, nullptr);
  ASSERT_TRUE(PressNamed("Non Repeat"));
  EXPECT_TRUE(form->RepeatButton1->Continue());
  EXPECT_EQ(repeat->text(QAccessible::Name), QLatin1String("Repeat"));
  EXPECT_TRUE(repeat->state().checked);

  // Stop, then eject: no disc, and the buttons that need one are disabled
  // or gone; a disabled button offers no action and a press does nothing.
  ASSERT_TRUE(PressNamed("Stop"));
  EXPECT_EQ(Time(), "Track 1, 0:00, stopped");
  ASSERT_TRUE(PressNamed("Eject"));
  EXPECT_EQ(Time(), "No disc");
  EXPECT_EQ(Find("Track 1"), nullptr);
  QAccessibleInterface* play = Find("Play");
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(play->state().disabled);
  EXPECT_TRUE(ActionsOf(play).isEmpty());
  device.log.clear();
  EXPECT_TRUE(Act(play, QAccessibleActionInterface::pressAction()));
  EXPECT_TRUE(device.log.empty());
  EXPECT_NE(Find("No Disc"), nullptr);  // the title strip
}

TEST_F(ReaderTest, TheVolumeSliderStepsAsItsClicksAndWritesTheMixer) {
  Insert({30});
  Start();
  QAccessibleInterface* slider = Find("Volume Control");
  ASSERT_NE(slider, nullptr);
  const int start = form->Volumebar->Volume();
  ASSERT_GT(start, 0);
  ASSERT_LT(start, 8);
  QAccessibleValueInterface* value = slider->valueInterface();
  ASSERT_NE(value, nullptr);
  master_volume->writes.clear();

  Act(slider, QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(form->Volumebar->Volume(), start + 1);
  EXPECT_EQ(value->currentValue().toInt(), start + 1);
  ASSERT_EQ(master_volume->writes.size(), 1u);
  EXPECT_EQ(form->MasterAux1->GetVolume(), start + 1);

  Act(slider, QAccessibleActionInterface::decreaseAction());
  Act(slider, QAccessibleActionInterface::decreaseAction());
  EXPECT_EQ(form->Volumebar->Volume(), start - 1);
  EXPECT_EQ(form->MasterAux1->GetVolume(), start - 1);
  EXPECT_EQ(master_volume->writes.size(), 3u);

  // A value set is reached step by step, each step written; beyond the
  // bar's levels it stops at the end.
  value->setCurrentValue(12);
  ProcessMessages();
  EXPECT_EQ(form->Volumebar->Volume(), 8);
  EXPECT_EQ(form->MasterAux1->GetVolume(), 8);
  EXPECT_EQ(master_volume->writes.size(), 3u + std::size_t(8 - (start - 1)));
  value->setCurrentValue(0);
  ProcessMessages();
  EXPECT_EQ(form->Volumebar->Volume(), 0);
  EXPECT_EQ(form->MasterAux1->GetVolume(), 0);
}

TEST_F(ReaderTest, WithoutAMasterVolumeTheSliderIsDisabled) {
  with_master = false;
  Insert({30});
  Start();
  QAccessibleInterface* slider = Find("No Volume Control");
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(slider->state().disabled);
  EXPECT_TRUE(ActionsOf(slider).isEmpty());
  Act(slider, QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(form->Volumebar->Volume(), 0);
}

TEST_F(ReaderTest, TheTreeEmptiesWhileTheWindowIsHiddenAndFillsAgain) {
  Insert({30, 30});
  Start();
  const std::size_t shown = Items().size();
  ASSERT_GT(shown, 10u);
  form->Hide();
  EXPECT_TRUE(Items().empty());
  form->Show();
  EXPECT_EQ(Items().size(), shown);
}

TEST_F(ReaderTest, ChangesGoOutAsQtEventsAndTheTimeAtMostOnceASecond) {
  Insert(std::vector<int>(12, 60));
  Start();
  Advance(3000);
  events.clear();
  auto count = [&](QAccessible::Event type, const QString& name) {
    return std::count_if(events.begin(), events.end(),
                         [&](const Event& e) { return e.type == type && e.name == name; });
  };

  // Pausing renames the play button at once.
  ASSERT_TRUE(PressNamed("Pause"));
  EXPECT_EQ(count(QAccessible::NameChanged, "Play"), 1);
  ASSERT_TRUE(PressNamed("Play"));

  // Holding a seek button moves the time ten times a second; a reader hears
  // of it at most once a second, and of the last time shown.
  events.clear();
  Press(form->SkipNextButton);
  Advance(5000);
  Release(form->SkipNextButton);
  // Once the time stands still the last of it is told.
  ASSERT_TRUE(PressNamed("Pause"));
  Advance(1500);
  std::vector<std::int64_t> told;
  QString last;
  for (const Event& e : events) {
    if (e.type != QAccessible::TextUpdated) continue;
    told.push_back(e.at_ms);
    last = e.name;
  }
  ASSERT_GE(told.size(), 5u);
  for (std::size_t i = 1; i < told.size(); ++i)
    EXPECT_GE(told[i] - told[i - 1], 1000) << i;
  EXPECT_EQ(last.toStdString(), Time());

  // The two-press entry: buttons leave the tree and come into it.
  events.clear();
  ASSERT_TRUE(PressNamed("Tracks 10 to 19"));
  EXPECT_EQ(count(QAccessible::ObjectHide, "Tracks 10 to 19"), 1);
  QAccessibleInterface* zero = tk::qt::AccessibleInterfaceOf(
      *dynamic_cast<tk::qt::QtFormWindow*>(form->Host()), *form->TrackButton[0]);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [&](const Event& e) {
                            return e.type == QAccessible::ObjectShow && e.iface == zero;
                          }),
            1);
  EXPECT_EQ(zero->text(QAccessible::Name), QLatin1String("Track 10"));
  EXPECT_EQ(count(QAccessible::ObjectHide, "Track 12"), 0);
  EXPECT_EQ(count(QAccessible::ObjectHide, "Track 13"), 1);

  // The volume bar's value.
  events.clear();
  ASSERT_TRUE(Act(Find("Volume Control"), QAccessibleActionInterface::decreaseAction()));
  EXPECT_EQ(count(QAccessible::ValueChanged, "Volume Control"), 1);
}

}  // namespace
