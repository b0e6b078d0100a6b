// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TrackNotices.h"
#include "toolkit/Translate.h"

// Announces a track through send_ when the pair of disc serial and track number changes while the
// panel is out of sight. The pair is stored before the other checks, so a track first seen on the
// panel, or while notices are off, is not announced later.
void TTrackNotices::TrackShown(TMyDiscMan& names, std::uint8_t track, bool panel_seen) {
  if (track == 0 || (names.Serial() == serial_ && track == track_)) return;
  serial_ = names.Serial();
  track_ = track;
  if (panel_seen || !enabled_ || !send_) return;
  send_(NoticeOf(names, track));
}

TTrackNotice TTrackNotices::NoticeOf(TMyDiscMan& names, std::uint8_t track) {
  using Kind = TMyDiscMan::TNameKind;
  TTrackNotice notice;
  notice.summary = tk::Args(tk::Tr("TTrackNotices", "Track %1"), {std::to_string(unsigned(track))});
  const std::string name = names.TrackName(track);
  if (!TMyDiscMan::IsPlaceholder(Kind::Track, name)) notice.summary += ": " + name;
  // Stand-ins are no names: "Unknown - No Title" would read as one.
  std::string artist = names.Artist();
  std::string title = names.Title();
  if (TMyDiscMan::IsPlaceholder(Kind::Artist, artist)) artist.clear();
  if (TMyDiscMan::IsPlaceholder(Kind::Title, title)) title.clear();
  // With one part empty, the sum is just the other one, without a dash.
  notice.body = artist.empty() || title.empty() ? artist + title : artist + " - " + title;
  return notice;
}
