// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tk::qt {

// Shows the program in the user's languages (QLocale::system().uiLanguages(),
// or the one `language` names, such as "de_DE"): installs `name`_<language>.qm
// from `folder` and Qt's own qtbase_<language>.qm for its dialogs and
// buttons, in place of those an earlier call installed, and makes tk::Tr
// translate through Qt. Needs a QApplication to exist. Returns the file of the
// program's own translation that was loaded, or "" when none fits (English,
// the C locale), and then every text stays as written.
std::string InstallTranslations(const std::string& folder, const std::string& name,
                                const std::string& language = "");

}  // namespace tk::qt
