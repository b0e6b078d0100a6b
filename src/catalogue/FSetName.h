// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/MyDiscMan.h"
#include "toolkit/Bevel.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/ImgList.h"
#include "toolkit/Menus.h"
#include "toolkit/StdCtrls.h"

// What the naming dialog takes from the main window.
struct TSetNameSource {
  std::string Serial;                          // the disc's identifier (CDROM1->SerialID())
  std::uint8_t TrackCount = 0;                 // FTrackCount
  std::function<std::uint8_t()> CurrentTrack;  // FTrack at "&Okey": its name goes to the strip
  TMyDiscMan* Names = nullptr;                 // MyDiscMan1, open on the disc
  std::function<void(std::string_view)> SetTitleText;  // PaintBox1->SetTitleText
  std::function<void()> EnableMainWindow;              // the dialog is closing
  // Names to review in place of the stored ones (an answer from a
  // database); a name it does not give shows the stored one. With them
  // "&Okey" is offered at once.
  std::optional<cdaudio::DiscNames> Proposed;
};

// The dialog that names the disc in the drive: artist, album and one name per
// track. Track names are edited in place in the list and kept meanwhile in
// the scratch entry "TEMPDISC" of the dialog's own store; "&Okey" copies
// everything to the disc's entry, "Cancel" drops it, and either removes the
// scratch entry, re-enables the main window and closes the dialog, which is
// then destroyed. Made fresh for each opening, from the main window:
//
//   SetEnabled(false);
//   auto* dialog = tk::Application->CreateForm<TSetNameForm>(TSetNameSource{...});
//   if (!dialog->NamesRead()) return dialog->Close();
//   dialog->SetPopupParent(this);
//   dialog->Show();
class TSetNameForm : public tk::TForm {
 public:
  static constexpr char kScratch[] = "TEMPDISC";

  TSetNameForm(tk::TComponent* owner, TSetNameSource source);
  ~TSetNameForm() override;

  void FormCreate(tk::TObject* Sender);
  void FormClose(tk::TObject* Sender, tk::TCloseAction& Action);
  void Edit2KeyPress(tk::TObject* Sender, char32_t& Key);
  void ListView1Edited(tk::TObject* Sender, tk::TListItem* Item, std::string& S);
  void Edit3Click(tk::TObject* Sender);
  void Button1Click(tk::TObject* Sender);
  // Whether the disc's names were read into the dialog. One whose store
  // failed while it opened (another program holding the file locked) shows
  // nothing it read, so "&Okey" there would write blanks and "Not yet set"
  // over the real names: such a dialog writes nothing and is closed at once.
  bool NamesRead() const { return names_read_; }

  // The caption of track `track` in the list: "[" number "]", a carriage
  // return, the name.
  static std::string ItemCaption(unsigned track, const std::string& name);
  // The name in an edited caption of track `track`: what follows its own
  // leading "[track]" and one carriage return after that; the whole text
  // when it does not start so.
  static std::string NameFromCaption(const std::string& caption, unsigned track);
  // What a screen reader says for the item of track `track`: "Track 3, name".
  static std::string ItemReading(unsigned track, const std::string& name);

  tk::TLabel* Label1 = nullptr;
  tk::TLabel* Label2 = nullptr;
  tk::TEdit* Edit1 = nullptr;
  tk::TEdit* Edit2 = nullptr;
  tk::TImageList* ImageList1 = nullptr;
  tk::TPopupMenu* PopupMenu1 = nullptr;
  tk::TMenuItem* Edit3 = nullptr;
  tk::TListView* ListView1 = nullptr;
  tk::TBevel* Bevel1 = nullptr;
  tk::TButton* Button1 = nullptr;
  tk::TButton* Button2 = nullptr;
  TMyDiscMan* MyDiscMan1 = nullptr;

 private:
  void DeleteScratch();
  void Finish();

  TSetNameSource source_;
  bool finished_ = false;
  bool names_read_ = false;
};
