#pragma once

#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"

// The player's front panel. For now it holds only the black read-out panel;
// the controls and the player arrive in later steps.
class TMainForm : public tk::TForm {
 public:
  explicit TMainForm(tk::TComponent* owner);

  tk::TPanel* Panel2 = nullptr;
};
