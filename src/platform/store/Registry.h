// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/store/Store.h"

namespace store {

// The one failure TRegIniFile raises. what() is the text the user sees;
// Detail() says what the store underneath reported, when it said anything.
class ERegistryException : public std::runtime_error {
 public:
  ERegistryException(const std::string& message, std::string detail = {}, bool locked = false)
      : std::runtime_error(message), detail_(std::move(detail)), locked_(locked) {}
  const std::string& Detail() const { return detail_; }
  // Another program held the store locked past the wait.
  bool Locked() const { return locked_; }

 private:
  std::string detail_;
  bool locked_;
};

// A value exists but is not a string; what() is "Invalid data type for
// '<name>'".
class EInvalidDataType : public ERegistryException {
 public:
  using ERegistryException::ERegistryException;
};

// The ini-style view of the store that the program uses: a current key, and
// sections that are subkeys of it ("" is the current key itself). Key paths
// use '\'; a path that starts with '\' counts from the user's root. Every
// write is on disk when the call returns. Reads of missing keys or values
// give the default; a value that exists but is not a string raises
// "Invalid data type for '<name>'".
//
// Another program may hold the store locked past its wait. Writes then raise
// as for a store that cannot be written; reads give their default, as the
// store holds nothing it can show; a key that could not be opened or made
// stays current by its path and is made by the first write that gets
// through, so nothing lands in the wrong key once the lock is gone.
class TRegIniFile {
 public:
  // Opens the key `name` directly below the user's root, creating it when
  // missing, on the process-wide store. Raises "Failed to create key <name>".
  explicit TRegIniFile(const std::string& name);
  // The same on a given store.
  TRegIniFile(std::shared_ptr<Store> store, const std::string& name);
  ~TRegIniFile();
  TRegIniFile(const TRegIniFile&) = delete;
  TRegIniFile& operator=(const TRegIniFile&) = delete;

  // Makes `key` (below the current key) current, creating it when allowed.
  // Raises nothing; false leaves the current key as it was.
  bool OpenKey(const std::string& key, bool canCreate);
  bool KeyExists(const std::string& key);
  // Creates `key` below the current key when missing. Raises "Failed to
  // create key <key>".
  bool CreateKey(const std::string& key);
  // Deletes `key` below the current key with all its subkeys. Raises nothing.
  bool DeleteKey(const std::string& key);
  bool ValueExists(const std::string& name);

  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue);
  // Creates the section when missing, then writes a string value. Raises
  // "Failed to create key <section>" or "Failed to set data for '<ident>'".
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  // A whole number in text form ("0x" starts a hexadecimal one) read as true
  // when not 0; the default when missing or not a number.
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue);
  // Writes "1" or "0".
  void WriteBool(const std::string& section, const std::string& ident, bool value);
  // Deletes a value; false when there was none. Raises "Failed to delete
  // '<ident>'".
  bool DeleteValue(const std::string& section, const std::string& ident);

 private:
  // Where a key path below the current key leads: from the root for "\...",
  // else from the current key (through what is still to be made of it).
  std::pair<KeyId, std::string> Where(const std::string& key) const;
  // The current key's id, made now when it is still to be made. Throws Error.
  KeyId Reach();

  std::shared_ptr<Store> store_;
  KeyId current_ = Store::kRoot;
  std::string pending_;  // the current key's path below current_ while it cannot be made
};

// The number a registry text stands for: an optional sign, then decimal
// digits or "0x" and up to eight hexadecimal digits (taken as 32 bits, so
// "0xFFFFFFFF" is -1), within 32 bits. Nothing for any other text.
std::optional<std::int32_t> ParseWholeNumber(const std::string& text);

}  // namespace store
