// SPDX-License-Identifier: GPL-3.0-or-later
// The online databases' answers: whatever a server sends, MusicBrainz's
// reader and gnudb's two readers end without fault, and every name they
// take is clean UTF-8 within its bound, one slot per track of the disc.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Check.h"
#include "catalogue/online/Cddb.h"
#include "catalogue/online/MusicBrainz.h"
#include "catalogue/online/Text.h"
#include "platform/text/Utf8.h"

namespace {

void CheckName(const std::string& name) {
  FUZZ_CHECK(name.size() <= online::kMaxNameBytes);
  FUZZ_CHECK(text::IsUtf8(name));
  for (const char c : name)
    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  FUZZ_CHECK(name.empty() || (name.front() != ' ' && name.back() != ' '));
}

void CheckNames(const TDiscNames& names, const online::Disc& disc) {
  CheckName(names.artist);
  CheckName(names.title);
  FUZZ_CHECK(names.tracks.size() == std::size_t(disc.track_count));
  for (const std::string& t : names.tracks)
    CheckName(t);
}

const online::Disc& TheDisc() {
  // Three audio tracks and an enhanced CD's data session.
  static const online::Disc disc = [] {
    cdaudio::Toc toc;
    toc.tracks = {{1, 0, true}, {2, 15000, true}, {3, 30000, true}, {4, 56400, false}};
    toc.leadout = 90000;
    return *online::DescribeDisc(toc);
  }();
  return disc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const online::Disc& disc = TheDisc();
  for (const bool by_toc : {false, true}) {
    const auto a = online::musicbrainz::ReadAnswer(body, disc, by_toc);
    if (a.verdict == online::musicbrainz::Answer::Verdict::kFound) CheckNames(a.names, disc);
  }
  const auto q = online::cddb::ReadQuery(body);
  if (q.verdict == online::cddb::Verdict::kFound) {
    // What goes back into the next request's command.
    FUZZ_CHECK(!q.match.category.empty() && q.match.category.size() <= 32);
    for (const char c : q.match.category)
      FUZZ_CHECK(c >= 'a' && c <= 'z');
    FUZZ_CHECK(q.match.discid.size() == 8);
  }
  const auto e = online::cddb::ReadEntry(body, disc);
  if (e.verdict == online::cddb::Verdict::kFound) CheckNames(e.names, disc);
  CheckName(online::CleanName(body));
  return 0;
}
