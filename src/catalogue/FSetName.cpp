// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/FSetName.h"

#include <memory>
#include <stdexcept>

#include "catalogue/DiscIcon.h"
#include "platform/store/Registry.h"
#include "toolkit/Application.h"
#include "toolkit/Translate.h"

namespace {

const tk::TFont kDialogFont{"MS Sans Serif", 10, false, tk::clWindowText};
const tk::TFont kLabelFont{"MS Serif", 11, true, tk::clBlack};

template <class C>
C* Place(tk::TForm* form, const char* name, int left, int top, int width, int height) {
  auto* c = new C(form);
  c->SetName(name);
  c->SetParent(form);
  c->SetBounds(left, top, width, height);
  return c;
}

}  // namespace

TSetNameForm::TSetNameForm(tk::TComponent* owner, TSetNameSource source)
    : tk::TForm(owner), source_(std::move(source)) {
  if (!source_.Names) throw std::invalid_argument("the naming dialog needs the disc's names");
  SetName("SetNameForm");
  SetBorderStyle(tk::TFormBorderStyle::bsDialog);
  SetClientWidth(312);
  SetClientHeight(288);
  SetPosition(tk::TPosition::poScreenCenter);

  Label1 = Place<tk::TLabel>(this, "Label1", 24, 12, 65, 13);
  Label1->SetCaption(tk::Tr("TSetNameForm", "Artist Name"));
  Label2 = Place<tk::TLabel>(this, "Label2", 24, 34, 65, 13);
  Label2->SetCaption(tk::Tr("TSetNameForm", "Album Name"));
  for (tk::TLabel* l : {Label1, Label2}) {
    l->SetAlignment(tk::TAlignment::taRightJustify);
    l->SetFont(kLabelFont);
  }

  Edit1 = Place<tk::TEdit>(this, "Edit1", 96, 8, 178, 21);
  Edit1->SetTabOrder(0);
  Edit2 = Place<tk::TEdit>(this, "Edit2", 96, 32, 178, 21);
  Edit2->SetTabOrder(1);
  Label1->SetFocusControl(Edit1);  // a screen reader names each field by its label
  Label2->SetFocusControl(Edit2);
  for (tk::TEdit* e : {Edit1, Edit2}) {
    e->SetFont(kDialogFont);
    e->OnKeyPress = [this](tk::TObject* s, char32_t& key) { Edit2KeyPress(s, key); };
  }

  // Made before the list that uses them, so they outlive it.
  ImageList1 = new tk::TImageList(this, 16, 16);
  ImageList1->SetName("ImageList1");
  tk::TBitmap disc;
  PaintDiscIcon(disc);
  ImageList1->Add(disc);
  PopupMenu1 = new tk::TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  Edit3 = new tk::TMenuItem(this);
  Edit3->SetName("Edit3");
  Edit3->SetCaption(tk::Tr("TSetNameForm", "&Edit"));
  Edit3->OnClick = [this](tk::TObject* s) { Edit3Click(s); };
  PopupMenu1->Add(Edit3);

  ListView1 = Place<tk::TListView>(this, "ListView1", 13, 64, 284, 169);
  ListView1->SetTabOrder(2);
  ListView1->SetFont(kDialogFont);
  ListView1->SetHideSelection(false);
  ListView1->SetAutoArrange(true);
  ListView1->SetReadOnly(false);
  ListView1->SetLargeImages(ImageList1);
  ListView1->SetPopupMenu(PopupMenu1);
  ListView1->OnEdited = [this](tk::TObject* s, tk::TListItem* item, std::string& text) {
    ListView1Edited(s, item, text);
  };

  Bevel1 = Place<tk::TBevel>(this, "Bevel1", 8, 240, 297, 9);
  Bevel1->SetShape(tk::TBevelShape::bsBottomLine);

  Button1 = Place<tk::TButton>(this, "Button1", 80, 256, 73, 25);
  Button1->SetTabOrder(3);
  Button1->SetCaption(tk::Tr("TSetNameForm", "&Okey"));
  Button1->SetEnabled(false);
  Button2 = Place<tk::TButton>(this, "Button2", 160, 256, 73, 25);
  Button2->SetTabOrder(4);
  Button2->SetCaption(tk::Tr("TSetNameForm", "Cancel"));
  for (tk::TButton* b : {Button1, Button2}) {
    b->SetFont(kDialogFont);
    b->OnClick = [this](tk::TObject* s) { Button1Click(s); };
  }

  MyDiscMan1 = new TMyDiscMan(this, source_.Names->StoreInUse());
  MyDiscMan1->SetName("MyDiscMan1");

  OnCreate = [this](tk::TObject* s) { FormCreate(s); };
  OnClose = [this](tk::TObject* s, tk::TCloseAction& action) { FormClose(s, action); };
}

TSetNameForm::~TSetNameForm() = default;

std::string TSetNameForm::ItemCaption(unsigned track, const std::string& name) {
  return "[" + std::to_string(track) + "]\r" + name;
}

std::string TSetNameForm::ItemReading(unsigned track, const std::string& name) {
  std::string reading = tk::Args(tk::Tr("TSetNameForm", "Track %1"), {std::to_string(track)});
  if (!name.empty())
    reading = tk::Args(tk::Tr("TSetNameForm", "Track %1, %2"), {std::to_string(track), name});
  return reading;
}

std::string TSetNameForm::NameFromCaption(const std::string& caption, unsigned track) {
  // Only the label's own number goes: "[Live] Song" is a name as typed.
  const std::string number = "[" + std::to_string(track) + "]";
  if (caption.compare(0, number.size(), number) != 0) return caption;
  std::size_t start = number.size();
  if (start < caption.size() && caption[start] == '\r') ++start;
  return caption.substr(start);
}

void TSetNameForm::FormCreate(tk::TObject*) {
  SetCaption(tk::Args(tk::Tr("TSetNameForm", "Disc No. %1 %2 Tracks"),
                      {source_.Serial, std::to_string(source_.TrackCount)}));
  // A scratch entry left by an earlier run is taken as it is; the loop below
  // overwrites every track the disc has.
  MyDiscMan1->OpenDisc(kScratch, source_.TrackCount);
  TMyDiscMan& names = *source_.Names;
  const cdaudio::DiscNames* proposed = source_.Proposed ? &*source_.Proposed : nullptr;
  const auto shown = [](const std::string& offered, std::string stored) {
    return offered.empty() ? stored : offered;
  };
  Edit1->SetText(shown(proposed ? proposed->artist : "", TMyDiscMan::Shown(names.Artist())));
  Edit2->SetText(shown(proposed ? proposed->title : "", TMyDiscMan::Shown(names.Title())));
  // One write for the whole scratch entry, not one per track.
  MyDiscMan1->Batch([&] {
    for (unsigned i = 1; i <= source_.TrackCount; ++i) {
      const auto track = std::uint8_t(i);
      const std::string offered =
          proposed && i <= proposed->tracks.size() ? proposed->tracks[i - 1] : "";
      const std::string name = shown(offered, names.TrackName(track));
      tk::TListItem* item = ListView1->Items().Add();
      item->SetImageIndex(0);
      item->SetCaption(ItemCaption(i, TMyDiscMan::Shown(name)));
      item->SetAccessibleName(ItemReading(i, TMyDiscMan::Shown(name)));
      MyDiscMan1->SetTrackName(track, name);
    }
  });
  if (proposed) Button1->SetEnabled(true);
  names_read_ = true;
}

void TSetNameForm::Edit2KeyPress(tk::TObject*, char32_t&) {
  if (!Button1->Enabled()) Button1->SetEnabled(true);
}

void TSetNameForm::ListView1Edited(tk::TObject*, tk::TListItem* Item, std::string& S) {
  // An editor still open when the dialog closes ends as it goes; by then the
  // scratch entry is gone and must not be made again.
  if (finished_) return;
  const unsigned track = unsigned(Item->Index()) + 1;
  const std::string name = NameFromCaption(S, track);
  MyDiscMan1->SetTrackName(std::uint8_t(track), TMyDiscMan::Stored(name));
  S = ItemCaption(track, name);
  Item->SetAccessibleName(ItemReading(track, name));
  if (!Button1->Enabled()) Button1->SetEnabled(true);
}

void TSetNameForm::Edit3Click(tk::TObject*) {
  tk::TListItem* focused = ListView1->ItemFocused();
  if (focused && focused->Selected()) ListView1->Selected()->EditCaption();
}

void TSetNameForm::Button1Click(tk::TObject* Sender) {
  if (finished_) return;  // a second press while the dialog goes
  if (Sender == Button1 && names_read_) {
    // The names belong to the disc that was named, even where the drive
    // holds another one by now, or none.
    std::unique_ptr<TMyDiscMan> elsewhere;
    TMyDiscMan* target = source_.Names;
    if (!target->Active() || target->Serial() != source_.Serial) {
      elsewhere = std::make_unique<TMyDiscMan>(nullptr, target->StoreInUse());
      elsewhere->OpenDisc(source_.Serial, source_.TrackCount);
      target = elsewhere.get();
    }
    TMyDiscMan& names = *target;
    // All of the disc's names at once, as the user's own from now on.
    names.Batch([&] {
      names.SetArtist(TMyDiscMan::Stored(Edit1->Text()));
      names.SetTitle(TMyDiscMan::Stored(Edit2->Text()));
      for (unsigned i = 1; i <= source_.TrackCount; ++i)
        names.SetTrackName(std::uint8_t(i), MyDiscMan1->TrackName(std::uint8_t(i)));
      names.SetNamesFrom(TMyDiscMan::kFromTyped);
    });
    // The track playing now, which may not be the one of the dialog's opening.
    if (!elsewhere && source_.SetTitleText && source_.CurrentTrack)
      source_.SetTitleText(TMyDiscMan::Shown(names.TrackName(source_.CurrentTrack())));
  }
  DeleteScratch();
  Finish();
  Close();
}

// Closed by the window manager rather than by a button, the dialog acts as
// "Cancel": otherwise the main window would stay disabled for good.
void TSetNameForm::FormClose(tk::TObject*, tk::TCloseAction& Action) {
  Action = tk::TCloseAction::caFree;
  if (finished_) return;
  auto cancel = [this] {
    DeleteScratch();
    Finish();
  };
  if (tk::Application) {
    tk::Application->Guard(cancel);
  } else {
    cancel();
  }
  // Even when the store failed, the main window is usable again.
  Finish();
}

void TSetNameForm::DeleteScratch() {
  const auto& store = MyDiscMan1->StoreInUse();
  auto root = store ? std::make_unique<store::TRegIniFile>(store, "Quorvane")
                    : std::make_unique<store::TRegIniFile>("Quorvane");
  if (root->OpenKey("CD Player", false)) root->DeleteKey(kScratch);
}

void TSetNameForm::Finish() {
  if (finished_) return;
  finished_ = true;
  if (source_.EnableMainWindow) source_.EnableMainWindow();
}
