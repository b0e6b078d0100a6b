#pragma once

#include "resources/layouts/MainFormLayout.h"
#include "toolkit/Form.h"

// The player's front panel. The player logic arrives in later steps.
class TMainForm : public tk::TForm, public TMainFormLayout {
 public:
  explicit TMainForm(tk::TComponent* owner);
};
