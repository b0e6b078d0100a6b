#include "app/FMainForm.h"

using namespace tk;

TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
  BeginLoading();
  SetName("MainForm");
  SetCaption("Quorvane CD Player");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(350);
  SetClientHeight(69);

  Panel2 = new TPanel(this);
  Panel2->SetName("Panel2");
  Panel2->SetParent(this);
  Panel2->SetBounds(96, 48, 65, 17);
  Panel2->SetColor(clBlack);
  Panel2->SetBevelOuter(TPanelBevel::bvLowered);

  for (TComponent* c : Components())
    c->Loaded();
  Loaded();
}
