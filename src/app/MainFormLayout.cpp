// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainFormLayout.h"

#include <string>

#include "app/PlayerIcon.h"
#include "audio/VolumeLink.h"
#include "controls/DotFont.h"
#include "platform/recorder/Recorder.h"
#include "toolkit/Application.h"
#include "toolkit/Translate.h"

using namespace tk;

namespace {

// Builds the main window in code: controls with their places, colours and hints, then timers,
// audio input, popup menu, tray icon, mixer and disc components. Small helpers make each piece
// with the form as owner, and the pointers go into the layout struct for the rest of the program
// to use. The form is put into its loading state first, and the components and then the form are
// told they are loaded at the end, so new pieces belong between the two. No event handlers are set
// here.
template <class T>
T* Make(TForm& form, TWinControl* parent, const char* name, int left, int top, int width,
        int height) {
  auto* c = new T(&form);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// Makes an 18 by 18 button directly on the form, with its hint text set and showing switched on
// for that button.
template <class T>
T* Button(TForm& form, const char* name, int left, int top, const std::string& hint) {
  T* b = Make<T>(form, &form, name, left, top, 18, 18);
  b->SetHint(hint);
  b->SetShowHint(true);
  return b;
}

// A timer has no parent or bounds, only an owner. It is enabled last, when the interval is already
// in place.
TTimer* Timer(TForm& form, const char* name, int interval, bool enabled) {
  auto* t = new TTimer(&form);
  t->SetName(name);
  t->SetInterval(interval);
  t->SetEnabled(enabled);
  return t;
}

}  // namespace

void CreateMainFormLayout(TForm& form, TMainFormLayout& c,
                          const TMainFormLayoutServices& services) {
  // Opens the loading phase that the Loaded calls at the very end close; the properties set in
  // between count as loaded ones.
  form.BeginLoading();
  form.SetName("MainForm");
  form.SetCaption("Quorvane CD Player");
  form.SetBorderStyle(TFormBorderStyle::bsDialog);
  form.SetPosition(TPosition::poScreenCenter);
  // The lower row of buttons ends at 48 + 18 = 66 and the rightmost column at 328 + 18 = 346, so
  // both fit in 350 by 69.
  form.SetClientWidth(350);
  form.SetClientHeight(69);

  c.PowerButton1 = Button<TPowerButton>(form, "PowerButton1", 15, 8, Tr("TMainForm", "Power"));
  c.minimizeButton1 =
      Button<TminimizeButton>(form, "minimizeButton1", 15, 28, Tr("TMainForm", "Minimize"));

  c.Panel1 = Make<TPanel>(form, &form, "Panel1", 48, 8, 153, 36);
  c.Panel1->SetColor(clBlack);
  c.Panel1->SetBevelOuter(TPanelBevel::bvLowered);
  c.Panel1->SetBorderWidth(2);
  c.Panel1->SetCtl3D(false);
  c.Panel1->SetLocked(true);
  // From the left: LBar1 .. LBar8, then RBar8 .. RBar1, the 8s meeting in
  // the middle.
  for (int i = 0; i < 8; ++i) {
    const std::string l = "LBar" + std::to_string(i + 1);
    // Eight pixels a bar without gaps: LBar1 starts at 4 and LBar8 at 4 + 8 * 7 = 60, ending at 68
    // where the right half begins.
    c.LBar[i] = Make<TMBar>(form, c.Panel1, l.c_str(), 4 + 8 * i, 4, 8, 16);
  }
  for (int i = 7; i >= 0; --i) {
    const std::string r = "RBar" + std::to_string(i + 1);
    // The index runs down while the place runs up: i = 7 gives 68 for RBar8, i = 0 gives 68 + 56 =
    // 124 for RBar1. That ends at 132, just short of the volume bar at 133.
    c.RBar[i] = Make<TMBar>(form, c.Panel1, r.c_str(), 68 + 8 * (7 - i), 4, 8, 16);
  }
  for (TMBar* bar : c.LBar)
    bar->SetColor(clBtnHighlight);
  for (TMBar* bar : c.RBar)
    bar->SetColor(clBtnHighlight);
  c.Volumebar = Make<TVolumebar>(form, c.Panel1, "Volumebar", 133, 4, 15, 16);
  c.Volumebar->SetHint(Tr("TMainForm", "Volume Control"));
  c.Volumebar->SetVolume(5);
  c.PaintBox1 = Make<TTitleStrip>(form, c.Panel1, "PaintBox1", 4, 23, 145, 11);
  // The timer is the strip's own; the layout only keeps a second pointer to it.
  c.MFTimer = c.PaintBox1->MFTimer;

  c.RepeatButton1 = Button<TRepeatButton>(form, "RepeatButton1", 48, 48, Tr("TMainForm", "Repeat"));
  c.RepeatButton1->SetActiveColor(clBlack);
  c.RepeatButton1->SetDeactiveColor(clGreen);
  c.RepeatButton1->SetContinue(true);
  c.ModeButton1 =
      Button<TModeButton>(form, "ModeButton1", 72, 48, Tr("TMainForm", "Set disc Name"));
  c.ModeButton1->SetMode(TMyButtomMode::Mode_Normal);

  c.Panel2 = Make<TPanel>(form, &form, "Panel2", 96, 48, 65, 17);
  c.Panel2->SetColor(clBlack);
  c.Panel2->SetBevelOuter(TPanelBevel::bvLowered);
  // Digits sit on Panel2, so their places count from its corner. Track, minutes and seconds get
  // two each, with the beeper at 41 between LMin, which ends at 39, and HSec at 47.
  auto digit = [&](const char* name, int left) {
    TDigit* d = Make<TDigit>(form, c.Panel2, name, left, 4, 5, 9);
    d->SetColor(clBtnHighlight);
    return d;
  };
  c.HTrack = digit("HTrack", 4);
  c.LTrack = digit("LTrack", 12);
  c.HMin = digit("HMin", 26);
  c.LMin = digit("LMin", 34);
  c.Beeper = Make<TBeeper>(form, c.Panel2, "Beeper", 41, 4, 4, 9);
  c.Beeper->SetColor(clBtnHighlight);
  c.Beeper->SetActive(true);
  c.HSec = digit("HSec", 47);
  c.LSec = digit("LSec", 55);

  c.PrevButton = Button<TPrevButton>(form, "PrevButton", 208, 48, Tr("TMainForm", "Prev Track"));
  c.SkipBackButton =
      Button<TSkipBackButton>(form, "SkipBackButton", 232, 48, Tr("TMainForm", "Seek Backward"));
  c.PlayButton = Button<TPlayButton>(form, "PlayButton", 256, 48, Tr("TMainForm", "Play"));
  c.SkipNextButton =
      Button<TSkipNextButton>(form, "SkipNextButton", 280, 48, Tr("TMainForm", "Seek Forward"));
  c.NextButton = Button<TNextButton>(form, "NextButton", 304, 48, Tr("TMainForm", "Next Track"));
  c.StopButton = Button<TStopButton>(form, "StopButton", 328, 48, Tr("TMainForm", "Stop"));

  // TrackButton1 .. 5 on the top row, 6 .. 9 below; 0 (hidden until a
  // two-press entry) at the top right, the 10 and 20 buttons below it.
  struct Place {
    int index, left, top;
  };
  // Columns are 24 pixels apart, an 18 pixel button and a gap of 6. The order here is the order of
  // creation, not of the array.
  const Place places[] = {{1, 208, 8}, {2, 232, 8},  {3, 256, 8},  {4, 280, 8},  {5, 304, 8},
                          {0, 328, 8}, {6, 208, 28}, {7, 232, 28}, {8, 256, 28}, {9, 280, 28}};
  for (const Place& p : places) {
    const std::string name = "TrackButton" + std::to_string(p.index);
    TTrackButton* b = Make<TTrackButton>(form, &form, name.c_str(), p.left, p.top, 18, 18);
    b->SetNumber(std::uint8_t(p.index));
    b->SetShowHint(true);
    if (p.index == 0) b->SetVisible(false);
    // Stored by its number and not by its turn in the table, so TrackButton[n] is the button for
    // digit n.
    c.TrackButton[p.index] = b;
  }
  c.TrackButton10Plus = Make<TTrackButton>(form, &form, "TrackButton10Plus", 304, 28, 18, 18);
  c.TrackButton10Plus->SetNumber(10);
  // The entry tens are set apart from the number shown; the digit buttons above are given none.
  c.TrackButton10Plus->SetEntryTens(10);
  c.TrackButton20Plus = Make<TTrackButton>(form, &form, "TrackButton20Plus", 328, 28, 18, 18);
  c.TrackButton20Plus->SetNumber(20);
  c.TrackButton20Plus->SetEntryTens(20);

  // The dot font's picture, kept below the client area where it never shows.
  c.Image1 = Make<TImage>(form, &form, "Image1", 16, 81, 260, 9);
  c.Image1->SetVisible(false);
  controls::LoadDotFontPicture(c.Image1->Picture());

  // The sound source is dereferenced here, so services.heard must not be null. The recorder runs
  // on the application's scheduler, which must exist by now.
  c.AudioIn = new TAudioIn(&form, sound::CreateRecorder(Application->Scheduler(), *services.heard));
  c.AudioIn->SetName("AudioIn");
  c.AudioIn->SetBufferSize(8096);
  c.AudioIn->SetFrameRate(44100);
  c.AudioIn->SetStereo(true);

  // Only the status poll starts enabled; the seek and two-press entry timers stay off until
  // something starts them.
  c.Timer = Timer(form, "Timer", 500, true);
  c.SeekDisc = Timer(form, "SeekDisc", 1000, false);
  c.PreTrackTimer = Timer(form, "PreTrackTimer", 500, false);
  // The bar shows another program's change within half a second: a poll
  // every quarter of a second that may wait another quarter for a wake that
  // is coming anyway (the title strip steps every 200 ms), so it never wakes
  // the program on its own while the panel is seen; off screen it slows
  // down (TVolumeLink::PanelShowing).
  c.Mychecker = Timer(form, "Mychecker", TVolumeLink::kCheckerMs, true);
  c.Mychecker->SetSlack(TVolumeLink::kCheckerSlackMs);

  c.PopupMenu1 = new TPopupMenu(&form);
  c.PopupMenu1->SetName("PopupMenu1");
  // Each call appends to the menu, so the order of the calls below is the order on screen. A
  // caption of "-" makes a separator line.
  auto item = [&](const char* name, const std::string& caption) {
    auto* i = new TMenuItem(&form);
    i->SetName(name);
    i->SetCaption(caption);
    c.PopupMenu1->Add(i);
    return i;
  };
  c.ShowAndHideMenu = item("ShowAndHideMenu", Tr("TMainForm", "Hide"));
  c.HintOn1 = item("HintOn1", Tr("TMainForm", "H&int"));
  c.NWays = item("NWays", "-");
  c.OpenImage1 = item("OpenImage1", Tr("TMainForm", "&Open Disc Image..."));
  // Made without entries here; the recent discs are brought up to date when the menu is about to
  // show.
  c.RecentDiscs1 = item("RecentDiscs1", Tr("TMainForm", "Recent &Discs"));
  c.NOptions = item("NOptions", "-");
  c.LookUpNames1 = item("LookUpNames1", Tr("TMainForm", "&Look up names"));
  c.Shuffle1 = item("Shuffle1", Tr("TMainForm", "S&huffle"));
  c.ResumeDiscs1 = item("ResumeDiscs1", Tr("TMainForm", "&Resume Discs"));
  c.Notify1 = item("Notify1", Tr("TMainForm", "&Notify"));
  // The disc in the drive.
  c.NDisc = item("NDisc", "-");
  c.LookUpAgain1 = item("LookUpAgain1", Tr("TMainForm", "Look Up &This Disc Again"));
  c.SubmitDisc1 = item("SubmitDisc1", Tr("TMainForm", "&Submit Disc to MusicBrainz..."));
  c.N2 = item("N2", "-");
  c.About1 = item("About1", Tr("TMainForm", "&About"));
  c.N1 = item("N1", "-");
  c.Exit1 = item("Exit1", Tr("TMainForm", "&Exit"));

  // The icon is shown from here on; as stored, Active comes before the icon
  // and the tooltip.
  c.TrayIcon1 = new TTrayIcon(&form, TTrayIcon::kAfterFirstFrame);
  c.TrayIcon1->SetName("TrayIcon1");
  c.TrayIcon1->SetActive(true);
  TBitmap icon;
  PaintPlayerIcon(icon);
  c.TrayIcon1->SetIcon(icon);
  c.TrayIcon1->SetToolTip("Quorvane CD Player");
  c.TrayIcon1->SetPopupMenu(c.PopupMenu1);

  // Each picks its mixer device as it is made.
  c.CDAux1 = new TCDAux(&form, *services.mixer);
  c.CDAux1->SetName("CDAux1");
  c.MasterAux1 = new TMasterAux(&form, *services.mixer);
  c.MasterAux1->SetName("MasterAux1");

  c.DesignApp1 = new TDesignApp(&form);
  c.DesignApp1->SetName("DesignApp1");
  c.DesignApp1->SetHintColor(clBtnFace);
  c.DesignApp1->SetShowHint(false);
  c.DesignApp1->SetTitle("Quorvane Cdplayer");

  c.CDROM1 = new TCDROM(&form);
  c.CDROM1->SetName("CDROM1");
  c.CDROM1->SetDrive('D');

  c.Titlebar1 = new TTitlebar(&form);
  c.Titlebar1->SetName("Titlebar1");
  c.Titlebar1->SetVisible(false);

  // The store is handed on as a pointer, unlike the mixer and the sound source, which are
  // dereferenced.
  c.MyDiscMan1 = new TMyDiscMan(&form, services.store);
  c.MyDiscMan1->SetName("MyDiscMan1");
  c.MyDiscMan1->SetArtist("Not yet set");  // stored with the form; ignored until a disc opens
  c.MyDiscMan1->SetTitle("Not yet set");

  // Runs once everything is made and set, over the components the form owns. The form comes last,
  // so its own Loaded finds its parts already finished; a component created after this loop would
  // miss the call.
  for (TComponent* component : form.Components())
    component->Loaded();
  form.Loaded();
}
