// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "toolkit/Accessible.h"

class QAccessibleEvent;
class QAccessibleInterface;

namespace tk {
class TControl;
}

namespace tk::qt {

class QtFormWindow;

// The toolkit's description of a form's controls (toolkit/Accessible.h) as
// Qt's accessibility objects. A form's window reads as a window whose
// children are its described controls, in reading order, then its native
// widgets; each control is one object with its role, name, state, screen
// rectangle, actions, and value or text. The objects are made only when Qt
// asks for them (a reader looks), so nothing is spent while none listens.

// Makes Qt ask us for the accessibility object of every form window. Called
// by each window; only the first call does anything.
void InstallAccessibleFactory();

// Whether a reader listens (or a test watches the events).
bool AccessibilityListening();

// Tells a listening reader what changed, as Qt's own widgets do.
void NotifyAccessible(QtFormWindow& window, TControl& control, TAccessibleChange change);

// The window is going: the objects of its controls go with it.
void ForgetAccessibleWindow(QtFormWindow& window);

// The object that stands for `control` in `window`, made if needed; null
// for a control the toolkit does not describe. For tests and the window.
QAccessibleInterface* AccessibleInterfaceOf(QtFormWindow& window, TControl& control);

// For tests, where no reader can listen (offscreen): every event that would
// go to a reader goes to `sink` as well, and counts as a reader listening.
// An empty function ends it.
void SetAccessibleEventSink(std::function<void(QAccessibleEvent*)> sink);

}  // namespace tk::qt
