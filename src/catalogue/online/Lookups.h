// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "catalogue/FirstSight.h"
#include "platform/cdaudio/Toc.h"

namespace online {

// Where to ask; read from the settings for every disc.
struct Servers {
  std::string musicbrainz;  // "https://musicbrainz.org"
  std::string cddb;         // the CDDB-over-HTTP address
  std::string cddb_email;   // for gnudb's hello; may be empty
};

// What a lookup found for a disc.
struct Found {
  TDiscNames names;  // every track of the disc has a slot
  // Which entry: "MusicBrainz release <MBID>" or "CDDB <category> <id>".
  std::string from;
  bool again = false;  // asked with Again: past the memory, and answered
};

// What the program asks of the name lookups (NameLookup.h): the player
// reaches them through the lookups' module (LookupsModule.h), loaded at the
// first disc asked about, as most starts ask about none.
class Lookups {
 public:
  virtual ~Lookups() = default;

  // Queues the disc with catalogue key `serial` and table `toc` unless it
  // is queued already, the cache says not yet, or the table cannot be asked
  // about. A disc waiting for the network to come back is asked now.
  // `again`: past the cache, and the answer marked so (Found::again).
  // Returns whether it was queued (or, already queued, now marked again).
  virtual bool Look(const std::string& serial, const cdaudio::Toc& toc, const Servers& servers,
                    bool again = false) = 0;
  // Drops every queued disc, the one in flight and those waiting.
  virtual void CancelAll() = 0;

  std::function<void(const std::string& serial, const Found& found)> OnNames;
  // One line, without the newline; stderr when unset.
  std::function<void(const std::string& line)> OnProblem;

 protected:
  // To OnProblem, or to stderr.
  void Say(const std::string& line) const {
    if (OnProblem)
      OnProblem(line);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }
};

}  // namespace online
