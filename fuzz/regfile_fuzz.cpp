// SPDX-License-Identifier: GPL-3.0-or-later
// Registry export files: any bytes are either refused with a line inside the
// file, or read; what is read, written in either form, reads back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Check.h"
#include "platform/text/Utf8.h"
#include "tools/catalogue/RegFile.h"
#include "tools/catalogue/Text.h"

using namespace cattool;

namespace {

// The model as the writer orders it: a key's unnamed value comes first.
std::vector<std::string> Flatten(const RegFile& file) {
  std::vector<std::string> out;
  for (const RegKey& k : file.keys) {
    out.push_back("[" + k.path + "]");
    std::vector<RegValue> values = k.values;
    std::stable_partition(values.begin(), values.end(),
                          [](const RegValue& v) { return v.name.empty(); });
    for (const RegValue& v : values)
      out.push_back(v.name + "=" + std::to_string(int(v.value.type)) + ":" + v.value.data);
  }
  return out;
}

bool HasBreak(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Whether a file line could not hold some key or value name.
bool NeedsBreaks(const RegFile& file) {
  for (const RegKey& k : file.keys) {
    if (HasBreak(k.path)) return true;
    for (const RegValue& v : k.values)
      if (HasBreak(v.name)) return true;
  }
  return false;
}

bool IsText(store::ValueType t) {
  return t == store::ValueType::String || t == store::ValueType::ExpandString ||
         t == store::ValueType::MultiString;
}

// Whether everything read fits Windows-1252.
bool Fits1252(const RegFile& file) {
  for (const RegKey& k : file.keys) {
    if (!Utf8ToCp1252(k.path)) return false;
    for (const RegValue& v : k.values) {
      if (!Utf8ToCp1252(v.name)) return false;
      if (IsText(v.value.type) && !Utf8ToCp1252(v.value.data)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RegFile file;
  try {
    file = ReadRegFile(bytes);
  } catch (const FormatError& e) {
    // A line of the file: no more lines than line feeds, plus one.
    const auto feeds = std::count(bytes.begin(), bytes.end(), '\n');
    FUZZ_CHECK(e.Line() >= 1 && e.Line() <= feeds + 1);
    return 0;
  }
  // Everything read is text the store can hold as it is.
  for (const RegKey& k : file.keys) {
    FUZZ_CHECK(text::ToValidUtf8(k.path) == k.path);
    for (const RegValue& v : k.values) {
      FUZZ_CHECK(text::ToValidUtf8(v.name) == v.name);
      if (IsText(v.value.type)) FUZZ_CHECK(text::ToValidUtf8(v.value.data) == v.value.data);
    }
  }
  const auto model = Flatten(file);
  for (const Form form : {Form::kVersion5, Form::kRegedit4}) {
    std::vector<std::string> warnings;
    std::string written;
    try {
      written = WriteRegFile(file, form, &warnings);
    } catch (const WriteError&) {
      FUZZ_CHECK(NeedsBreaks(file) || (form == Form::kRegedit4 && !Fits1252(file)));
      continue;
    }
    FUZZ_CHECK(!NeedsBreaks(file));
    FUZZ_CHECK(warnings.empty());
    RegFile back;
    try {
      back = ReadRegFile(written);
    } catch (const FormatError&) {
      FUZZ_CHECK(!"what we write reads back");
    }
    FUZZ_CHECK(back.form == form);
    FUZZ_CHECK(Flatten(back) == model);
  }
  return 0;
}
