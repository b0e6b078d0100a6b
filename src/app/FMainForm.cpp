#include "app/FMainForm.h"

using namespace tk;

TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
  CreateMainFormLayout(*this, *this);
}
