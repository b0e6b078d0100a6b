// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Tray.h"

#include "toolkit/Application.h"

namespace tk {

std::unique_ptr<TTrayHost> TDesktop::CreateTrayHost() {
  return nullptr;
}

}  // namespace tk
