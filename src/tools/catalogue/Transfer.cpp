// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/catalogue/Transfer.h"

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/text/NameText.h"

namespace cattool {

namespace {

// Copies the player's keys between the store and a RegFile. Export walks the store recursively
// from the player's key and writes full registry paths; import turns such paths back into store
// paths and sets the values. Import resolves all paths before it touches the store, so a key from
// elsewhere stops it with nothing written.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The store path of a file's key, or nothing when it lies outside the
// player's key. Key names compare without case, as the registry's do.
std::optional<std::string> StorePath(std::string_view path) {
  constexpr std::string_view root = kRegistryKey;
  constexpr std::string_view root_name = "HKEY_CURRENT_USER\\";
  if (path.size() < root.size() || !EqualNoCase(path.substr(0, root.size()), root))
    return std::nullopt;
  // Without this a sibling whose name merely begins with the root's, such as one ending in
  // "Player2", would pass.
  if (path.size() > root.size() && path[root.size()] != '\\') return std::nullopt;
  // Drops only the root key's name and its backslash, and keeps the file's spelling of the rest.
  return std::string(path.substr(root_name.size()));
}

void ExportKey(store::Store& store, store::KeyId id, const std::string& path, RegFile& file) {
  RegKey key{path, {}, 0};
  for (const std::string& name : store.ValueNames(id)) {
    if (auto value = store.GetValue(id, name)) key.values.push_back({name, std::move(*value)});
  }
  // Added before the recursion so that a parent precedes its subkeys. `key` is moved from here and
  // must not be used below.
  file.keys.push_back(std::move(key));
  for (const std::string& name : store.SubKeyNames(id)) {
    if (const auto child = store.OpenKey(id, name))
      ExportKey(store, *child, path + "\\" + name, file);
  }
}

// A disc's name (its artist, title or a track's), for the names' caps: a
// string value directly in a disc's key.
bool IsDiscName(std::string_view store_path, const RegValue& v) {
  constexpr std::string_view root = kStoreKey;
  if (v.value.type != store::ValueType::String || store_path.size() <= root.size() + 1 ||
      !EqualNoCase(store_path.substr(0, root.size()), root) || store_path[root.size()] != '\\')
    return false;
  if (store_path.find('\\', root.size() + 1) != std::string_view::npos) return false;
  return EqualNoCase(v.name, "Artist") || EqualNoCase(v.name, "Title") ||
         (v.name.size() > 6 && EqualNoCase(std::string_view(v.name).substr(0, 6), "Track "));
}

}  // namespace

RegFile ExportCatalogue(store::Store& store) {
  RegFile file;
  if (const auto root = store.OpenKey(store::Store::kRoot, kStoreKey))
    ExportKey(store, *root, kRegistryKey, file);
  return file;
}

ImportCount ImportCatalogue(const RegFile& file, store::Store& store) {
  std::vector<std::string> paths;
  for (const RegKey& key : file.keys) {
    auto path = StorePath(key.path);
    if (!path)
      throw FormatError(key.line, "the key \"" + key.path + "\" lies outside " + kRegistryKey +
                                      "; only that key and the keys below it are imported");
    paths.push_back(std::move(*path));
  }
  ImportCount count;
  store.Batch([&] {
    std::set<store::KeyId> keys;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const store::KeyId id = store.CreateKey(store::Store::kRoot, paths[i]);
      keys.insert(id);
      for (const RegValue& v : file.keys[i].values) {
        if (!IsDiscName(paths[i], v)) {
          store.SetValue(id, v.name, v.value);
          continue;
        }
        // The file's own spelling and spacing stay; what no name may hold
        // (controls, direction overrides, broken UTF-8, a runaway length)
        // does not come in.
        store::Value name = v.value;
        name.data = text::CleanName(name.data, text::NameSpacing::kAsGiven);
        store.SetValue(id, v.name, name);
      }
      count.values += int(file.keys[i].values.size());
    }
    count.keys = int(keys.size());
  });
  return count;
}

}  // namespace cattool
