// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Store.h"

// Registry export files, the text form Windows' registry editor reads and
// writes: a header line, then for each key a "[path]" line followed by its
// values, one `"name"=data` line each (`@` names the key's unnamed value).
namespace cattool {

enum class Form {
  kRegedit4,  // "REGEDIT4": 8-bit text in Windows-1252, strings in hex as 8-bit
  kVersion5,  // "Windows Registry Editor Version 5.00": UTF-16LE with its byte-order
              // mark, strings in hex as UTF-16LE
};

struct RegValue {
  std::string name;  // "" for the unnamed value
  // Text types (String, ExpandString, MultiString) hold UTF-8, as the store
  // does; the rest hold the registry's bytes.
  store::Value value;
};

struct RegKey {
  std::string path;  // as written, from the root key's name on
  std::vector<RegValue> values;
  int line = 0;  // where the key's line is in the file read; 0 for keys made here
};

struct RegFile {
  Form form = Form::kVersion5;
  std::vector<RegKey> keys;  // in file order; a key may come more than once
};

// What is wrong with a file, and on which line (counted from 1).
class FormatError : public std::runtime_error {
 public:
  FormatError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// Reads a whole file, either form (told apart by the byte-order mark, then
// the header). Deletions ("[-key]", `"name"=-`) are refused like any fault.
// Throws FormatError.
RegFile ReadRegFile(std::string_view bytes);

// A value that the chosen form cannot hold (REGEDIT4 has no place for
// characters outside Windows-1252).
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file's bytes in `form`, with CR LF line ends, wrapping long hex data
// as the registry editor does. Text that is not valid UTF-8 is written with
// U+FFFD in place of the bad bytes, and a line about it is added to
// `warnings`. Throws WriteError.
std::string WriteRegFile(const RegFile& file, Form form, std::vector<std::string>* warnings);

}  // namespace cattool
