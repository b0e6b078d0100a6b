// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/Cddb.h"

#include <map>
#include <vector>

#include "catalogue/online/Text.h"
#include "platform/text/Utf8.h"

namespace online::cddb {

namespace {

// Builds the two CDDB request addresses and parses their two answers, without touching the network
// or keeping state between calls. Control runs from Hello and QueryUrl through ReadQuery to
// ReadUrl and ReadEntry: the match that ReadQuery accepts is what the second request asks for.
// Both readers split the body with Lines, take the status from the first line with Code, and
// report through a verdict that starts as kMalformed, with the reason in why when it stays so.
constexpr char kClient[] = "QuorvaneCDPlayer";

// The lines are views into body, so the caller must keep that text alive while using them. An
// empty body gives no lines, and a final line break adds no empty line.
std::vector<std::string_view> Lines(std::string_view body) {
  std::vector<std::string_view> lines;
  while (!body.empty()) {
    std::size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return lines;
}

// The three-digit code that starts a CDDB answer; -1 when there is none.
int Code(std::string_view line) {
  if (line.size() < 3) return -1;
  for (int i = 0; i < 3; ++i)
    if (line[i] < '0' || line[i] > '9') return -1;
  // "200" alone and "200 rock" both give 200, but "2000" is refused rather than read as 200.
  if (line.size() > 3 && line[3] != ' ') return -1;
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

bool IsCategory(std::string_view s) {
  if (s.empty() || s.size() > 32) return false;
  for (const char c : s)
    if (c < 'a' || c > 'z') return false;
  return true;
}

bool IsDiscId(std::string_view s) {
  if (s.size() != 8) return false;
  for (const char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// "category discid title..." as a match, when both are well formed.
bool ParseMatch(std::string_view line, Match* match) {
  const std::size_t a = line.find(' ');
  if (a == std::string_view::npos) return false;
  const std::size_t b = line.find(' ', a + 1);
  const std::string_view category = line.substr(0, a);
  // For "rock 940a5b0c Title", a is 4 and b is 13, so the identifier is the 8 characters from 5.
  // With no title b is npos, and the rest of the line is taken.
  const std::string_view discid = line.substr(a + 1, b == std::string_view::npos ? b : b - a - 1);
  if (!IsCategory(category) || !IsDiscId(discid)) return false;
  // Written only after both checks, so a refused line leaves the caller's match as it was.
  match->category = std::string(category);
  match->discid = std::string(discid);
  for (char& c : match->discid)
    if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
  return true;
}

// Takes each backslash with the character after it, from left to right, so an escaped backslash
// followed by n stays a backslash and an n. Line breaks and tabs become spaces, and a lone
// backslash at the end is kept.
std::string Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      out += next == 'n' || next == 't' ? ' ' : next;
    } else {
      out += value[i];
    }
  }
  return out;
}

// Joins the parts as they are: command and hello must already be percent-encoded, with '+' between
// their words.
std::string Command(const std::string& server, const std::string& command,
                    const std::string& hello) {
  return server + "?cmd=" + command + "&hello=" + hello + "&proto=6";
}

}  // namespace

std::string Hello(const std::string& email, const std::string& version) {
  std::string user = "anonymous";
  std::string host = "localhost";
  // Both sides of the '@' must be non-empty; "@host" and "user@" fall back to the anonymous pair.
  if (const std::size_t at = email.find('@');
      at != std::string::npos && at > 0 && at + 1 < email.size()) {
    user = email.substr(0, at);
    host = email.substr(at + 1);
  }
  return PercentEncode(user) + '+' + PercentEncode(host) + '+' + kClient + '+' +
         PercentEncode(version);
}

std::string QueryUrl(const std::string& server, const Disc& disc, const std::string& hello) {
  // The order is fixed: identifier, number of offsets, the offsets, then the disc's seconds. Three
  // offsets give "ID+3+150+20000+40000+SECONDS".
  std::string command = "cddb+query+" + PercentEncode(disc.ids.freedb) + '+' +
                        std::to_string(disc.ids.cddbOffsets.size());
  for (const std::int32_t offset : disc.ids.cddbOffsets)
    command += '+' + std::to_string(offset);
  command += '+' + std::to_string(disc.ids.cddbSeconds);
  return Command(server, command, hello);
}

std::string ReadUrl(const std::string& server, const Match& match, const std::string& hello) {
  return Command(server,
                 "cddb+read+" + PercentEncode(match.category) + '+' + PercentEncode(match.discid),
                 hello);
}

QueryAnswer ReadQuery(std::string_view body) {
  QueryAnswer answer;
  const std::vector<std::string_view> lines = Lines(body);
  // An empty body counts as -1, so the default case below can rely on there being a first line.
  const int code = lines.empty() ? -1 : Code(lines[0]);
  switch (code) {
    case 200:  // one exact match: "200 category discid title"
      // Code accepts a bare "200", and substr(4) would throw on those three characters.
      if (lines[0].size() > 4 && ParseMatch(lines[0].substr(4), &answer.match)) {
        answer.verdict = Verdict::kFound;
      } else {
        answer.why = "the match is not well formed";
      }
      return answer;
    case 210:  // exact matches, one a line, up to "."
      // Lines that do not parse are passed over and the first good one wins. A missing "." just
      // ends the list at the last line.
      for (std::size_t i = 1; i < lines.size() && lines[i] != "."; ++i) {
        if (ParseMatch(lines[i], &answer.match)) {
          answer.verdict = Verdict::kFound;
          return answer;
        }
      }
      answer.why = "the list of exact matches holds none";
      return answer;
    case 202:  // no match
    case 211:  // inexact matches only: not this disc
      answer.verdict = Verdict::kNone;
      return answer;
    case -1:
      answer.why = "not a CDDB answer";
      return answer;
    default:
      answer.why = "the server answered " + std::string(lines[0].substr(0, 80));
      return answer;
  }
}

EntryAnswer ReadEntry(std::string_view raw, const Disc& disc) {
  EntryAnswer answer;
  // gnudb's older entries are Latin-1.
  const std::string utf8 = text::IsUtf8(raw) ? std::string(raw) : text::Latin1ToUtf8(raw);
  // These views point into utf8, which therefore has to live as long as the parsing does.
  const std::vector<std::string_view> lines = Lines(utf8);
  const int code = lines.empty() ? -1 : Code(lines[0]);
  if (code != 210) {
    answer.why = code == -1 ? "not a CDDB answer"
                            : "the server answered " + std::string(lines[0].substr(0, 80));
    return answer;
  }
  std::string dtitle;
  bool has_dtitle = false;
  std::map<int, std::string> ttitles;
  for (std::size_t i = 1; i < lines.size() && lines[i] != "."; ++i) {
    const std::string_view line = lines[i];
    if (line.empty() || line[0] == '#') continue;
    // Only the first '=' separates, so a title may contain more of them.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    // Values are capped while they grow, so a hostile entry cannot make one
    // huge string out of many lines.
    auto append = [&](std::string& to) {
      if (to.size() < 4 * kMaxNameBytes) to += value;
    };
    if (key == "DTITLE") {
      has_dtitle = true;
      append(dtitle);
    } else if (key.size() > 6 && key.substr(0, 6) == "TTITLE") {
      int n = 0;
      // At most two digits are accepted, which keeps n within 0 to 99: "TTITLE12" gives 12,
      // "TTITLE123" is ignored.
      bool digits = key.size() <= 6 + 2;
      for (std::size_t k = 6; digits && k < key.size(); ++k) {
        if (key[k] < '0' || key[k] > '9') digits = false;
        n = n * 10 + (key[k] - '0');
      }
      if (digits && n < disc.track_count) append(ttitles[n]);
    }
  }
  if (!has_dtitle) {
    answer.why = "the entry has no DTITLE";
    return answer;
  }
  // Undone only after all the lines are joined, because an escape or the " / " may be split
  // between two of them.
  const std::string whole = Unescape(dtitle);
  const std::size_t split = whole.find(" / ");
  answer.names.artist = CleanName(split == std::string::npos ? whole : whole.substr(0, split));
  answer.names.title = CleanName(split == std::string::npos ? whole : whole.substr(split + 3));
  answer.names.tracks.assign(std::size_t(disc.track_count), std::string());
  for (const int number : disc.audio_numbers) {
    // TTITLEn counts from 0 over every track of the disc, data ones too.
    const auto it = ttitles.find(number - 1);
    // Only audio tracks are looked up, so a title given for a data track is dropped and its slot
    // stays empty. Track 3 takes TTITLE2 and goes to index 2.
    if (number >= 1 && number <= disc.track_count && it != ttitles.end())
      answer.names.tracks[std::size_t(number - 1)] = CleanName(Unescape(it->second));
  }
  answer.verdict = Verdict::kFound;
  return answer;
}

}  // namespace online::cddb
