// SPDX-License-Identifier: GPL-3.0-or-later
// The naming dialog in each language the player ships, on real Qt widgets
// offscreen with the built translations: its texts are the translations,
// every one fits the fixed box it is drawn in, and the C locale and English
// keep the English texts byte for byte.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <filesystem>
#include <ostream>

#include "QtTestApp.h"
#include "catalogue/FSetName.h"
#include "platform/store/Store.h"
#include "platform/time/VirtualScheduler.h"
#include "toolkit/Messages.h"
#include "toolkit/Translate.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtFormWindow.h"
#include "toolkit/qt/QtNative.h"
#include "toolkit/qt/QtTranslations.h"

namespace {

struct Language {
  const char* locale;
  bool translated;  // a .qm of the player's own is loaded
  const char* title;
  const char* artist;
  const char* album;
  const char* okey;
  const char* cancel;
  const char* edit;
  const char* track;    // the second track's accessible reading
  const char* unknown;  // the stored stand-in "Unknown" as the artist's box shows it
};

const Language kLanguages[] = {
    {"C", false, "Disc No. 0012AB9F 3 Tracks", "Artist Name", "Album Name", "&Okey", "Cancel",
     "&Edit", "Track 2, No Name", "Unknown"},
    {"en_US", false, "Disc No. 0012AB9F 3 Tracks", "Artist Name", "Album Name", "&Okey", "Cancel",
     "&Edit", "Track 2, No Name", "Unknown"},
    {"de_DE", true, "CD Nr. 0012AB9F 3 Titel", "Interpret", "Album", "&OK", "Abbrechen",
     "&Bearbeiten", "Titel 2, Kein Name", "Unbekannt"},
    {"fr_FR", true, "Disque n° 0012AB9F 3 pistes", "Artiste", "Album", "&OK", "Annuler",
     "&Modifier", "Piste 2, Sans nom", "Inconnu"},
    {"es_ES", true, "Disco n.º 0012AB9F 3 pistas", "Artista", "Álbum", "&Aceptar", "Cancelar",
     "&Editar", "Pista 2, Sin nombre", "Desconocido"},
};

// Test names and failures name the locale.
void PrintTo(const Language& l, std::ostream* os) {
  *os << l.locale;
}

class QtDialogLanguage : public ::testing::TestWithParam<Language> {
 protected:
  QtDialogLanguage() {
    QtTestApp();
    tk::MessageQueue::Instance().Reset();
    loaded =
        tk::qt::InstallTranslations(QV_TRANSLATIONS_DIR, "quorvane-cdplayer", GetParam().locale);
    char pattern[] = "/tmp/qv-qt-languages-XXXXXX";
    dir = mkdtemp(pattern);
    store = store::Store::Open(dir + "/registry.sqlite3");
    desktop = std::make_unique<tk::qt::QtDesktop>();
    app = std::make_unique<tk::TApplication>(*desktop, scheduler);
    main = app->CreateForm<tk::TForm>();
    names = new TMyDiscMan(main, store);
    names->OpenDisc("0012AB9F", 3);
    TSetNameSource source{
        "0012AB9F", 3,           [] { return std::uint8_t(2); }, names, [](std::string_view) {},
        [] {},      std::nullopt};
    main->Show();
    dialog = app->CreateForm<TSetNameForm>(std::move(source));
    dialog->SetPopupParent(main);
    dialog->Show();
    window = dynamic_cast<tk::qt::QtFormWindow*>(dialog->Host());
    QApplication::processEvents();
  }
  ~QtDialogLanguage() override {
    app.reset();
    desktop.reset();
    QApplication::processEvents();
    tk::MessageQueue::Instance().Reset();
    std::filesystem::remove_all(dir);
    tk::qt::InstallTranslations(QV_TRANSLATIONS_DIR, "quorvane-cdplayer", "C");
    tk::SetTranslator({});
  }
  template <class W>
  W* Widget(const tk::TNativeControl* c) {
    return qobject_cast<W*>(tk::qt::NativeWidget(*c));
  }

  std::string loaded;
  std::string dir;
  std::shared_ptr<store::Store> store;
  timing::VirtualScheduler scheduler;
  std::unique_ptr<tk::qt::QtDesktop> desktop;
  std::unique_ptr<tk::TApplication> app;
  tk::TForm* main = nullptr;
  TMyDiscMan* names = nullptr;
  TSetNameForm* dialog = nullptr;
  tk::qt::QtFormWindow* window = nullptr;
};

TEST_P(QtDialogLanguage, ShowsTheTextsOfTheLanguage) {
  const Language& l = GetParam();
  EXPECT_EQ(!loaded.empty(), l.translated) << loaded;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), l.title);
  EXPECT_EQ(Widget<QLabel>(dialog->Label1)->text().toStdString(), l.artist);
  EXPECT_EQ(Widget<QLabel>(dialog->Label2)->text().toStdString(), l.album);
  EXPECT_EQ(Widget<QPushButton>(dialog->Button1)->text().toStdString(), l.okey);
  EXPECT_EQ(Widget<QPushButton>(dialog->Button2)->text().toStdString(), l.cancel);
  EXPECT_EQ(dialog->Edit3->Caption(), l.edit);
  EXPECT_EQ(dialog->ListView1->Items().Item(1)->AccessibleName(), l.track);
  EXPECT_EQ(Widget<QLineEdit>(dialog->Edit1)->text().toStdString(), l.unknown);
  // The stored names stay as stored, whatever the language.
  EXPECT_EQ(names->Artist(), "Unknown");
}

// Okey with the stand-ins shown in the language stores the stand-ins
// themselves, and a name typed in their place is stored as typed.
TEST_P(QtDialogLanguage, OkeyStoresTheStandInsAsTheyWere) {
  auto* album = Widget<QLineEdit>(dialog->Edit2);
  ASSERT_NE(album, nullptr);
  album->selectAll();
  for (QChar c : QStringLiteral("Blue Hour")) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(album, &press);
  }
  ASSERT_TRUE(Widget<QPushButton>(dialog->Button1)->isEnabled());
  Widget<QPushButton>(dialog->Button1)->click();
  QApplication::processEvents();
  EXPECT_EQ(names->Artist(), "Unknown");
  EXPECT_EQ(names->Title(), "Blue Hour");
  EXPECT_EQ(names->TrackName(2), "No Name");
}

// Each button keeps its fixed size in every language, and a label may only
// grow into the free room on its left: each text, in the widget's own font,
// must fit inside its widget, or the dialog cuts it off.
TEST_P(QtDialogLanguage, EveryTextFitsItsBox) {
  const std::string shot = std::string(QV_ARTEFACTS_DIR) + "/naming-" + GetParam().locale + ".png";
  std::filesystem::create_directories(QV_ARTEFACTS_DIR);
  EXPECT_TRUE(window->grab().save(QString::fromStdString(shot), "PNG"));  // with its widgets
  for (const tk::TNativeControl* c : {static_cast<tk::TNativeControl*>(dialog->Label1),
                                      static_cast<tk::TNativeControl*>(dialog->Label2)}) {
    auto* label = Widget<QLabel>(c);
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
        << label->text().toStdString() << " in " << label->width() << " pixels";
    // A label wider than its box grows to the left, inside the window and
    // clear of the boxes to its right.
    EXPECT_GE(label->x(), 0) << label->text().toStdString();
    EXPECT_LT(label->geometry().right(), Widget<QWidget>(dialog->Edit1)->x())
        << label->text().toStdString();
  }
  for (const tk::TNativeControl* c : {dialog->Button1, dialog->Button2}) {
    auto* button = Widget<QPushButton>(c);
    ASSERT_NE(button, nullptr);
    const QString plain = QString(button->text()).remove(QLatin1Char('&'));
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    EXPECT_LE(button->fontMetrics().horizontalAdvance(plain) + 2 * margin, button->width())
        << plain.toStdString() << " in " << button->width() << " pixels";
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, QtDialogLanguage, ::testing::ValuesIn(kLanguages),
                         [](const auto& param_info) {
                           std::string name = param_info.param.locale;
                           return name == "C" ? std::string("C") : name.substr(0, 2);
                         });

// A text the catalogue does not hold comes back as written, in any language.
TEST(QtTranslations, ATextWithoutTranslationStaysAsWritten) {
  QtTestApp();
  ASSERT_FALSE(
      tk::qt::InstallTranslations(QV_TRANSLATIONS_DIR, "quorvane-cdplayer", "de_DE").empty());
  EXPECT_EQ(tk::Tr("TSetNameForm", "Cancel"), "Abbrechen");
  EXPECT_EQ(tk::Tr("TSetNameForm", "No such text"), "No such text");
  EXPECT_EQ(tk::Tr("NoSuchUnit", "Cancel"), "Cancel");
  // Qt's own buttons follow, from Qt's catalogue.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Abbrechen");
  EXPECT_TRUE(tk::qt::InstallTranslations(QV_TRANSLATIONS_DIR, "quorvane-cdplayer", "C").empty());
  EXPECT_EQ(tk::Tr("TSetNameForm", "Cancel"), "Cancel");
  tk::SetTranslator({});
}

}  // namespace
