// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TMainForm;

// The form's own events and its controls' and menu items' events bound to
// the form's handlers, the keys and the panel's readout among them.
void BindMainFormEvents(TMainForm& form);
