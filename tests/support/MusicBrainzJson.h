// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

// Small answers of MusicBrainz's web service, written from its documented
// JSON form, for the lookups' tests.
namespace mbjson {

// A track's title and length in ms (-1: none given).
using Tracks = std::vector<std::pair<std::string, int>>;

// A medium: its tracks, the disc IDs it carries, its position and its own
// title.
inline std::string Medium(const Tracks& tracks, const std::vector<std::string>& discs,
                          int position = 1, const std::string& title = "") {
  std::string s = R"({"position":)" + std::to_string(position) + R"(,"title":")" + title +
                  R"(","format":"CD","discs":[)";
  for (std::size_t i = 0; i < discs.size(); ++i)
    s += (i ? "," : "") + std::string(R"({"id":")") + discs[i] + R"(","sectors":1})";
  s += R"(],"track-count":)" + std::to_string(tracks.size()) + R"(,"tracks":[)";
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    s += (i ? "," : "") + std::string(R"({"position":)") + std::to_string(i + 1) +
         R"(,"number":")" + std::to_string(i + 1) + R"(","title":")" + tracks[i].first +
         R"(","length":)" +
         (tracks[i].second < 0 ? std::string("null") : std::to_string(tracks[i].second)) +
         R"(,"recording":{"id":"x","title":"rec )" + tracks[i].first + R"("}})";
  }
  return s + "]}";
}

inline std::string Release(const std::string& title, const std::string& date,
                           const std::vector<std::string>& media,
                           const std::string& credit = R"([{"name":"Ensemble","joinphrase":""}])") {
  std::string s = R"({"id":"r","status":"Official","title":")" + title + R"(",)" +
                  (date.empty() ? "" : R"("date":")" + date + R"(",)") + R"("artist-credit":)" +
                  credit + R"(,"media":[)";
  for (std::size_t i = 0; i < media.size(); ++i)
    s += (i ? "," : "") + media[i];
  return s + "]}";
}

// The disc ID lookup's answer: the disc and the releases that carry it.
inline std::string DiscAnswer(const std::string& discid, const std::vector<std::string>& releases) {
  std::string s = R"({"id":")" + discid + R"(","sectors":1,"offset-count":1,"releases":[)";
  for (std::size_t i = 0; i < releases.size(); ++i)
    s += (i ? "," : "") + releases[i];
  return s + "]}";
}

// The TOC lookup's answer: a list of releases.
inline std::string TocAnswer(const std::vector<std::string>& releases) {
  std::string s = R"({"release-count":)" + std::to_string(releases.size()) +
                  R"(,"release-offset":0,"releases":[)";
  for (std::size_t i = 0; i < releases.size(); ++i)
    s += (i ? "," : "") + releases[i];
  return s + "]}";
}

}  // namespace mbjson
