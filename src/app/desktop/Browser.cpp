// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/Browser.h"

#include <QDesktopServices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

bool OpenInBrowser(const std::string& url, const std::vector<std::string>& withheld) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!address.isValid()) return false;
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  // Without xdg-open Qt finds the desktop's own way; the environment then
  // goes with it as it is.
  if (opener.isEmpty()) return QDesktopServices::openUrl(address);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const std::string& name : withheld)
    environment.remove(QString::fromStdString(name));
  QProcess process;
  process.setProgram(opener);
  process.setArguments({address.toString(QUrl::FullyEncoded)});
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  return process.startDetached();
}
