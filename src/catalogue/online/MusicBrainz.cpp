// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/MusicBrainz.h"

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <vector>

#include "catalogue/online/Text.h"

namespace online::musicbrainz {

namespace {

using json = nlohmann::json;

// Deeper than any answer of the service; a deeper one is not trusted.
constexpr int kMaxDepth = 32;

// Gives null both for a missing key and for a value that is not an object, so the readers below
// can walk an answer of any shape without a throw. The pointer goes into the document and lasts
// only as long as it does.
const json* Member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The type is checked first because get throws on a mismatch; a null or a number reads as an empty
// string, the same as an absent member.
std::string StringMember(const json& object, const char* key) {
  const json* v = Member(object, key);
  return v != nullptr && v->is_string() ? v->get<std::string>() : std::string();
}

const json* ArrayMember(const json& object, const char* key) {
  const json* v = Member(object, key);
  return v != nullptr && v->is_array() ? v : nullptr;
}

// Gives nothing for an absent, null or fractional value. An unsigned value is capped at 2^62, so
// the cast to a signed type cannot turn a huge one negative.
std::optional<long long> NumberMember(const json& object, const char* key) {
  const json* v = Member(object, key);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  if (v->is_number_float()) return std::nullopt;
  if (v->is_number_unsigned())
    return static_cast<long long>(std::min<std::uint64_t>(v->get<std::uint64_t>(), 1ull << 62));
  return v->get<long long>();
}

// "YYYY", "YYYY-MM" or "YYYY-MM-DD" as a sortable triple; an absent or
// unreadable date sorts after every real one.
std::tuple<int, int, int> DateKey(const std::string& date) {
  constexpr std::tuple<int, int, int> kUndated{std::numeric_limits<int>::max(), 0, 0};
  // Parts that are left out stay 0: "1997-05" becomes {1997, 5, 0}, which sorts after "1997" and
  // before "1997-05-01".
  int part[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int p = 0; p < 3 && at < date.size(); ++p) {
    const std::size_t width = p == 0 ? 4 : 2;
    if (at + width > date.size()) return kUndated;
    int value = 0;
    for (std::size_t k = 0; k < width; ++k) {
      const char c = date[at + k];
      if (c < '0' || c > '9') return kUndated;
      value = value * 10 + (c - '0');
    }
    part[p] = value;
    at += width;
    if (at < date.size()) {
      // Only a dash may follow a part, and nothing may follow the day, so "1997-05-01T" counts as
      // undated.
      if (date[at] != '-' || p == 2) return kUndated;
      ++at;
    }
  }
  // The loop does not run for an empty date, which would otherwise give {0, 0, 0} and sort first.
  if (date.empty()) return kUndated;
  return {part[0], part[1], part[2]};
}

bool CarriesDisc(const json& medium, const std::string& id) {
  const json* discs = ArrayMember(medium, "discs");
  if (discs == nullptr) return false;
  for (const json& d : *discs)
    if (StringMember(d, "id") == id) return true;
  return false;
}

bool LengthsFit(const json& tracks, const Disc& disc) {
  if (tracks.size() != disc.audio_lengths.size()) return false;
  int compared = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const auto ms = NumberMember(tracks[i], "length");
    if (!ms) continue;
    // Sectors to milliseconds: at 75 sectors a second, 15000 sectors are 200000 ms, so a listed
    // length from 195000 to 205000 fits.
    const long long ours =
        static_cast<long long>(disc.audio_lengths[i]) * 1000 / cdaudio::kSectorsPerSecond;
    if (std::llabs(*ms - ours) > kLengthSlackMs) return false;
    ++compared;
  }
  // An equal track count alone proves nothing, so a medium without a single length to compare does
  // not fit.
  return compared > 0;
}

// The plain document builder, with the depth checked at each container's
// start. Its cost is linear in the answer; nlohmann's parse with a callback
// (the other way to bound the depth) grows with the square of an array's
// length, which a small answer of many objects turns into seconds.
class DomWithinDepth {
 public:
  explicit DomWithinDepth(json& doc) : dom_(doc, /*allow_exceptions=*/false) {}
  bool TooDeep() const { return too_deep_; }

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) {
    return dom_.number_float(v, s);
  }
  bool string(json::string_t& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  bool key(json::string_t& v) { return dom_.key(v); }
  // The depth is checked before the builder sees the container; a false return stops the parse
  // there.
  bool start_object(std::size_t n) { return Deeper() && dom_.start_object(n); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return Deeper() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  // Returning false ends the parse without a throw, so ReadAnswer sees it as a failed read.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  bool Deeper() {
    // Lets 33 containers be open at once; the 34th sets too_deep_, which tells this stop from a
    // syntax error.
    if (++depth_ <= kMaxDepth + 1) return true;
    too_deep_ = true;
    return false;
  }
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int depth_ = 0;
  bool too_deep_ = false;
};

struct Candidate {
  const json* release;
  const json* medium;
  std::tuple<int, int, int> date;
};

// Joins each name with the phrase that follows it: "A" with " & ", then "B", gives "A & B".
std::string ArtistCredit(const json& release) {
  const json* credit = ArrayMember(release, "artist-credit");
  if (credit == nullptr) return {};
  std::string joined;
  for (const json& part : *credit) {
    joined += StringMember(part, "name");
    joined += StringMember(part, "joinphrase");
    if (joined.size() > 4 * kMaxNameBytes) break;
  }
  return CleanName(joined);
}

std::string TrackTitle(const json& track) {
  std::string title = StringMember(track, "title");
  if (title.empty()) {
    // The recording's name when the release prints none of its own.
    if (const json* recording = Member(track, "recording"))
      title = StringMember(*recording, "title");
  }
  return CleanName(title);
}

TDiscNames NamesOf(const Candidate& c, const Disc& disc) {
  TDiscNames names;
  names.artist = ArtistCredit(*c.release);
  names.title = CleanName(StringMember(*c.release, "title"));
  // A medium of a multi-disc release says which: its own title, else its
  // position.
  const json* media = ArrayMember(*c.release, "media");
  const auto position = NumberMember(*c.medium, "position");
  // A position above 1 shows a multi-disc release even when only one medium is listed.
  const bool several = (media != nullptr && media->size() > 1) || (position && *position > 1);
  if (several && !names.title.empty()) {
    const std::string own = CleanName(StringMember(*c.medium, "title"));
    // With the title "Live", a medium called "Encore" gives "Live (Encore)"; an untitled one at
    // position 2 gives "Live (disc 2)".
    if (!own.empty())
      names.title = CleanName(names.title + " (" + own + ")");
    else if (position && *position > 0 && *position < 1000)
      names.title += " (disc " + std::to_string(*position) + ")";
  }
  names.tracks.assign(std::size_t(disc.track_count), std::string());
  const json* tracks = ArrayMember(*c.medium, "tracks");
  if (tracks == nullptr) return names;
  // The medium's tracks pair with the disc's audio tracks in order: if audio_numbers starts with
  // 2, the first title goes to tracks[1]. Numbers that are not in audio_numbers keep an empty
  // name.
  for (std::size_t i = 0; i < disc.audio_numbers.size() && i < tracks->size(); ++i) {
    const int number = disc.audio_numbers[i];
    if (number >= 1 && number <= disc.track_count)
      names.tracks[std::size_t(number - 1)] = TrackTitle((*tracks)[i]);
  }
  return names;
}

}  // namespace

std::string LookupUrl(const std::string& server, const Disc& disc, bool with_toc) {
  std::string url = server + "/ws/2/discid/" + PercentEncode(disc.ids.musicbrainz) +
                    "?inc=artist-credits+recordings&fmt=json";
  if (with_toc) {
    std::string toc;
    for (const char c : disc.ids.toc)
      toc += c == ' ' ? '+' : c;
    url += "&cdstubs=no&toc=" + toc;
  }
  return url;
}

Answer ReadAnswer(std::string_view body, const Disc& disc, bool by_toc) {
  Answer answer;
  // The candidates point into doc, so it must live until the names are copied out.
  json doc;
  DomWithinDepth builder(doc);
  const bool read = json::sax_parse(body, &builder, nlohmann::json::input_format_t::json,
                                    /*strict=*/true);
  // The verdict starts as kMalformed, so the early returns only give the reason.
  if (!read || builder.TooDeep()) {
    answer.why = builder.TooDeep() ? "the answer is nested too deeply" : "the answer is not JSON";
    return answer;
  }
  const json* releases = ArrayMember(doc, "releases");
  if (releases == nullptr) {
    answer.why = "the answer lists no releases";
    return answer;
  }
  std::optional<Candidate> best;
  for (const json& release : *releases) {
    const json* media = ArrayMember(release, "media");
    if (media == nullptr) continue;
    const json* fitting = nullptr;
    for (const json& medium : *media) {
      // All of the release's media are tried by disc ID before any is tried by length, as an ID
      // match is the surer one.
      if (CarriesDisc(medium, disc.ids.musicbrainz)) {
        fitting = &medium;
        break;
      }
    }
    if (fitting == nullptr && by_toc) {
      for (const json& medium : *media) {
        const json* tracks = ArrayMember(medium, "tracks");
        if (tracks != nullptr && LengthsFit(*tracks, disc)) {
          fitting = &medium;
          break;
        }
      }
    }
    if (fitting == nullptr) continue;
    Candidate c{&release, fitting, DateKey(StringMember(release, "date"))};
    if (!best || c.date < best->date) best = c;
  }
  // An answer that reads well but has no fitting medium, an empty list included, is kNone and not
  // an error: the lookup goes on to its next step.
  if (!best) {
    answer.verdict = Answer::Verdict::kNone;
    return answer;
  }
  answer.verdict = Answer::Verdict::kFound;
  answer.names = NamesOf(*best, disc);
  answer.release = StringMember(*best->release, "id");
  return answer;
}

}  // namespace online::musicbrainz
