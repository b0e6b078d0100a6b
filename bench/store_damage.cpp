// SPDX-License-Identifier: GPL-3.0-or-later
// A damaged store, page by page: 50 named discs (artist, title, ten tracks)
// and five settings, "Look Up Names" = 0 among them. Each page of the file
// in turn is overwritten, and the file is cut at each page; the store is
// opened as the player opens it (the open, then the whole-file check) and
// what came back is counted against what was written: discs whole, settings
// with their values, and whether the lookups stayed off. Once without any
// backup, once with a backup taken before the last setting was changed.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "PageDamage.h"
#include "platform/store/Registry.h"
#include "platform/store/Store.h"

namespace {

namespace fs = std::filesystem;
constexpr int kDiscs = 50;
constexpr std::size_t kPage = 4096;

std::string Disc(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "D15C%04X", i);
  return id;
}

std::string Text(const std::string& what, int i) {
  return what + " <" + std::to_string(i) + ">";
}

const std::pair<const char*, const char*> kSettings[] = {
    {"Repeat", "1"},
    {"Default Drive", "D"},
    {"Look Up Names", "0"},
    {"MusicBrainz Server", "https://mb.example.org"},
    {"CDDB Email", "me@example.org"},
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Back {
  int discs = 0;
  int settings = 0;
  bool lookups_off = false;
};

Back Count(const std::shared_ptr<store::Store>& s) {
  Back back;
  store::TRegIniFile player(s, "Quorvane\\CD Player");
  for (int i = 0; i < kDiscs; ++i) {
    bool ok = player.ReadString(Disc(i), "Artist", "") == Text("Artist", i) &&
              player.ReadString(Disc(i), "Title", "") == Text("Title", i);
    for (int t = 1; ok && t <= 10; ++t)
      ok = player.ReadString(Disc(i), "Track " + std::to_string(t), "") ==
           Text("Song " + std::to_string(t), i);
    back.discs += ok;
  }
  for (const auto& [name, value] : kSettings)
    back.settings += player.ReadString("", name, "") == value;
  // What the player does with a switch that did not come back: off.
  back.lookups_off = player.ReadString("", "Look Up Names", "") != "1";
  return back;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qv-store-damage-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  for (const bool with_backup : {false, true}) {
    const std::string made = (dir / "made.sqlite3").string();
    fs::remove(made);
    fs::remove(made + ".backup-1");
    {
      auto s = store::Store::Open(made);
      store::TRegIniFile player(s, "Quorvane\\CD Player");
      s->Batch([&] {
        for (const auto& [name, value] : kSettings)
          player.WriteString("", name, name == std::string("Repeat") ? "0" : value);
        for (int i = 0; i < kDiscs; ++i) {
          player.WriteString(Disc(i), "Artist", Text("Artist", i));
          player.WriteString(Disc(i), "Title", Text("Title", i));
          for (int t = 1; t <= 10; ++t)
            player.WriteString(Disc(i), "Track " + std::to_string(t),
                               Text("Song " + std::to_string(t), i));
        }
      });
      if (with_backup) s->WriteBackup();
      player.WriteString("", "Repeat", "1");  // newer than the backup
    }
    const std::string original = Read(made);
    const std::string backup = with_backup ? Read(made + ".backup-1") : "";
    const std::size_t pages = original.size() / kPage;
    std::printf("\n%s: %zu pages, %d discs and %zu settings written\n\n",
                with_backup ? "With a backup (taken before \"Repeat\" changed)" : "No backup",
                pages, kDiscs, std::size(kSettings));
    std::printf(
        "| damage | page | discs back | settings back | lookups off |\n"
        "| --- | --- | --- | --- | --- |\n");
    int worst_discs = kDiscs, worst_settings = int(std::size(kSettings)), total = 0, rounds = 0;
    bool always_off = true;
    for (const bool cut : {false, true}) {
      for (std::size_t page = 0; page < pages; ++page) {
        const fs::path round = dir / ("round-" + std::to_string(rounds));
        fs::create_directory(round);
        const std::string path = (round / "registry.sqlite3").string();
        Write(path, store::testing::DamagedPage(original, page, cut, kPage));
        if (with_backup) Write(path + ".backup-1", backup);
        Back back;
        {
          auto s = store::Store::Open(path);
          s->CheckIntegrity();
          back = Count(s);
        }
        std::printf("| %s | %zu | %d | %d | %s |\n", cut ? "cut before" : "overwritten", page + 1,
                    back.discs, back.settings, back.lookups_off ? "yes" : "NO");
        worst_discs = std::min(worst_discs, back.discs);
        worst_settings = std::min(worst_settings, back.settings);
        always_off = always_off && back.lookups_off;
        total += back.discs;
        ++rounds;
        fs::remove_all(round);
      }
    }
    std::printf(
        "\nworst: %d of %d discs, %d of %zu settings; %d of %d discs over all %d rounds; "
        "lookups off in every round: %s\n",
        worst_discs, kDiscs, worst_settings, std::size(kSettings), total, kDiscs * rounds, rounds,
        always_off ? "yes" : "no");
  }
  fs::remove_all(dir);
  return 0;
}
