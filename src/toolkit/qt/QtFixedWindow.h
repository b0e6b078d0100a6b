// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

namespace tk::qt {

// The frame hints of a dialog: a title and a close box, neither minimise
// nor maximise. X11 window managers honour them; Qt's own decoration on
// Wayland draws its three buttons whatever they say, so KeepNormal answers
// what those buttons ask.
Qt::WindowFlags DialogFlags();

// Keeps a top-level window of fixed size in its normal state. A window of
// fixed size cannot take the size that maximised or full-screen states
// give it, and a Wayland compositor that finds such a window committed at
// another size ends the program's connection. So when the window is asked
// to maximise or fill the screen (or, unless `minimisable` says it may be
// now, to minimise),
// it goes back to normal at once: on Wayland by giving up the compositor's
// window before the state can be configured and showing a new one, since
// Wayland has no way to leave a state the compositor has not confirmed and
// no way out of minimised at all; elsewhere by asking for the normal state.
// `recreate` false keeps the window (a modal box, whose loop a hide would
// end) and only asks for the normal state.
void KeepNormal(QWidget& window, std::function<bool()> minimisable, bool recreate = true);

}  // namespace tk::qt
