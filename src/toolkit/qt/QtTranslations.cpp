// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QTranslator>

#include "toolkit/Translate.h"

namespace tk::qt {

namespace {

// Owned by the application, so that they outlive every text shown.
QPointer<QTranslator> own_translator;
// Each pointer turns null by itself when its translator is deleted, be it here or along with the
// application.
QPointer<QTranslator> qt_translator;

// Empties the slot first and fills it again only once a file has loaded and been installed, so a
// failed load leaves it null and the earlier translation gone.
void Load(QPointer<QTranslator>& slot, const QLocale& locale, const QString& name,
          const QString& folder) {
  delete slot.data();  // leaves the application's list as it goes
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(locale, name, QStringLiteral("_"), folder) &&
      QCoreApplication::installTranslator(translator)) {
    slot = translator;
  } else {
    delete translator;
  }
}

}  // namespace

std::string InstallTranslations(const std::string& folder, const std::string& name,
                                const std::string& language) {
  const QLocale locale =
      language.empty() ? QLocale::system() : QLocale(QString::fromStdString(language));
  // Qt asks the translator installed last before the others, so the program's own goes in second
  // and wins where both know a text.
  Load(qt_translator, locale, QStringLiteral("qtbase"),
       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  Load(own_translator, locale, QString::fromStdString(name), QString::fromStdString(folder));
  SetTranslator([](const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
  });
  // Null when Load found no file that fits the locale.
  return own_translator ? own_translator->filePath().toStdString() : std::string();
}

}  // namespace tk::qt
