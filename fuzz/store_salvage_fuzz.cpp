// SPDX-License-Identifier: GPL-3.0-or-later
// A damaged store file, whatever bytes it holds: the salvage ends without
// fault, and every row it gives back has the store's shape (keys with a
// name that is a name, values of a registry type within the size bounds),
// keys once each and in id order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Check.h"
#include "platform/store/Salvage.h"

namespace {

const std::string& ScratchFile() {
  static const std::string path = [] {
    char name[] = "/tmp/qv-fuzz-salvage-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ScratchFile();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const store::Salvage found = store::SalvageFile(path);
  std::int64_t last = 1;
  for (const auto& key : found.keys) {
    FUZZ_CHECK(key.id > last);  // ids above the root's, each once, in order
    last = key.id;
    FUZZ_CHECK(!key.name.empty() && key.name.size() <= 16383);
    FUZZ_CHECK(key.name.find('\\') == std::string::npos);
    FUZZ_CHECK(key.name.find('\0') == std::string::npos);
  }
  for (const auto& value : found.values) {
    FUZZ_CHECK(value.type >= 0 && value.type <= 11);
    FUZZ_CHECK(value.name.size() <= 16383);
    FUZZ_CHECK(value.data.size() <= (1u << 20));
  }
  return 0;
}
