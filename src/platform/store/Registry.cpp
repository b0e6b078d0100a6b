// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/Registry.h"

namespace store {

namespace {

// Serves ini-style reads and writes of a current key and its sections from a Store. Paths go
// through Where, which yields a base id and a path below it; the store call follows, and its Error
// becomes a default, false or an ERegistryException. The current key is held as two parts,
// current_ and pending_, which change together: pending_ is filled when a lock keeps a key from
// being made, and emptied by OpenKey or by Reach. ParseWholeNumber, at the end, turns stored text
// into the number that ReadBool tests.
std::shared_ptr<Store> OpenDefault(const std::string& name) {
  try {
    return DefaultStore();
  } catch (const Error& e) {
    throw ERegistryException("Failed to create key " + name, e.what(), e.Locked());
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A store that cannot be opened and a key that cannot be made raise the same message, so callers
// see one kind of failure.
TRegIniFile::TRegIniFile(const std::string& name) : TRegIniFile(OpenDefault(name), name) {}

TRegIniFile::TRegIniFile(std::shared_ptr<Store> store, const std::string& name)
    : store_(std::move(store)) {
  // current_ is still kRoot and pending_ empty here, so the name counts from the root with or
  // without a leading backslash.
  const auto [base, path] = Where(name);
  try {
    current_ = store_->CreateKey(base, path);
  } catch (const Error& e) {
    if (!e.Locked()) throw ERegistryException("Failed to create key " + name, e.what(), e.Locked());
    pending_ = path;
  }
}

// The key handle is only an id; the store stays open for other users.
TRegIniFile::~TRegIniFile() = default;

// With pending_ "App", the key "Sound" gives current_ and "App\Sound", while "\Other" gives the
// root and "Other", leaving pending_ out.
std::pair<KeyId, std::string> TRegIniFile::Where(const std::string& key) const {
  if (!key.empty() && key[0] == '\\') return {Store::kRoot, key.substr(1)};
  if (pending_.empty()) return {current_, key};
  return {current_, key.empty() ? pending_ : pending_ + "\\" + key};
}

KeyId TRegIniFile::Reach() {
  if (!pending_.empty()) {
    // pending_ is cleared only after this returns: if it throws, both parts stay as they were and
    // the next call tries again.
    current_ = store_->CreateKey(current_, pending_);
    pending_.clear();
  }
  return current_;
}

bool TRegIniFile::OpenKey(const std::string& key, bool canCreate) {
  const auto [base, path] = Where(key);
  try {
    const auto id = canCreate ? std::optional<KeyId>(store_->CreateKey(base, path))
                              : store_->OpenKey(base, path);
    if (!id) return false;
    current_ = *id;
    // Left in place, the old path would be put in front of every later key, below the wrong
    // parent.
    pending_.clear();
    return true;
  } catch (const Error& e) {
    if (!canCreate || !e.Locked()) return false;
    // Current by its path, made once the lock is gone.
    current_ = base;
    // The path already contains any earlier pending_, so it replaces it: "App" followed by
    // OpenKey("Sound", true) becomes "App\Sound".
    pending_ = path;
    return true;
  }
}

// False also covers a store that could not be read, so it does not prove that the key is missing.
bool TRegIniFile::KeyExists(const std::string& key) {
  try {
    const auto [base, path] = Where(key);
    return store_->OpenKey(base, path).has_value();
  } catch (const Error&) {
    return false;
  }
}

bool TRegIniFile::CreateKey(const std::string& key) {
  try {
    const auto [base, path] = Where(key);
    store_->CreateKey(base, path);
    return true;
  } catch (const Error& e) {
    throw ERegistryException("Failed to create key " + key, e.what(), e.Locked());
  }
}

bool TRegIniFile::DeleteKey(const std::string& key) {
  if (key.empty()) return false;  // the current key is not below itself
  try {
    const auto [base, path] = Where(key);
    return store_->DeleteKey(base, path);
  } catch (const Error&) {
    return false;
  }
}

bool TRegIniFile::ValueExists(const std::string& name) {
  try {
    const auto [base, path] = Where("");
    // An empty path means the base is the key itself. A pending path is looked up, as the key may
    // have been made since.
    const auto key = path.empty() ? std::optional<KeyId>(base) : store_->OpenKey(base, path);
    return key && store_->GetValue(*key, name).has_value();
  } catch (const Error&) {
    return false;
  }
}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& defaultValue) {
  std::optional<Value> value;
  try {
    const auto [base, path] = Where(section);
    const auto key = path.empty() ? std::optional<KeyId>(base) : store_->OpenKey(base, path);
    if (key) value = store_->GetValue(*key, ident);
  } catch (const Error& e) {
    // A store held locked by another program shows nothing yet: the read
    // gives its default, as for a name not stored. Any other failure is not
    // a missing value: the default would hide it and invite writing over
    // what is really there.
    if (e.Locked()) return defaultValue;
    throw ERegistryException("Failed to get data for '" + ident + "'", e.what(), e.Locked());
  }
  if (!value) return defaultValue;
  if (value->type != ValueType::String)
    throw EInvalidDataType("Invalid data type for '" + ident + "'");
  return value->data;
}

void TRegIniFile::WriteString(const std::string& section, const std::string& ident,
                              const std::string& value) {
  KeyId key;
  try {
    if (section.empty()) {
      key = Reach();
    } else {
      // This resolves through pending_ but leaves it set; later calls go on by path.
      const auto [base, path] = Where(section);
      key = store_->CreateKey(base, path);
    }
  } catch (const Error& e) {
    // With no section the key is the current one, which exists but for a
    // lock that kept it from being made: the value is what was not written.
    throw ERegistryException(section.empty() ? "Failed to set data for '" + ident + "'"
                                             : "Failed to create key " + section,
                             e.what(), e.Locked());
  }
  try {
    store_->SetValue(key, ident, Value{ValueType::String, value});
  } catch (const Error& e) {
    throw ERegistryException("Failed to set data for '" + ident + "'", e.what(), e.Locked());
  }
}

bool TRegIniFile::DeleteValue(const std::string& section, const std::string& ident) {
  try {
    const auto [base, path] = Where(section);
    const auto key = path.empty() ? std::optional<KeyId>(base) : store_->OpenKey(base, path);
    return key && store_->DeleteValue(*key, ident);
  } catch (const Error& e) {
    throw ERegistryException("Failed to delete '" + ident + "'", e.what());
  }
}

bool TRegIniFile::ReadBool(const std::string& section, const std::string& ident,
                           bool defaultValue) {
  // Text that is no whole number, such as "yes", gives the default, while "-1" and "0x10" count as
  // true. A stored value of another type still raises from ReadString.
  const auto number = ParseWholeNumber(ReadString(section, ident, ""));
  return number ? *number != 0 : defaultValue;
}

void TRegIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

std::optional<std::int32_t> ParseWholeNumber(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;

  std::uint64_t magnitude = 0;
  std::uint64_t limit;
  // At least one digit must follow the prefix; a bare "0x" takes the decimal branch and is refused
  // at the "x".
  if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    limit = 0xFFFFFFFFu;
    for (i += 2; i < text.size(); ++i) {
      const int d = HexDigit(text[i]);
      if (d < 0) return std::nullopt;
      magnitude = magnitude * 16 + std::uint64_t(d);
      // Checking after each digit keeps the 64-bit sum from overflowing, however long the text is.
      if (magnitude > limit) return std::nullopt;
    }
  } else {
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    limit = negative ? 2147483648u : 2147483647u;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      magnitude = magnitude * 10 + std::uint64_t(text[i] - '0');
      if (magnitude > limit) return std::nullopt;
    }
  }
  // Hexadecimal texts name a 32-bit pattern; the conversion wraps.
  const auto bits = std::uint32_t(negative ? 0 - magnitude : magnitude);
  // For "-5" the low 32 bits are 0xFFFFFFFB, which reads back as -5.
  return std::int32_t(bits);
}

}  // namespace store
