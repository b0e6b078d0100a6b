#include "platform/store/Registry.h"

namespace store {

namespace {

std::shared_ptr<Store> OpenDefault(const std::string& name) {
  try {
    return DefaultStore();
  } catch (const Error& e) {
    throw ERegistryException("Failed to create key " + name, e.what());
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TRegIniFile::TRegIniFile(const std::string& name) : TRegIniFile(OpenDefault(name), name) {}

TRegIniFile::TRegIniFile(std::shared_ptr<Store> store, const std::string& name)
    : store_(std::move(store)) {
  try {
    current_ = store_->CreateKey(Store::kRoot, Relative(name));
  } catch (const Error& e) {
    throw ERegistryException("Failed to create key " + name, e.what());
  }
}

// The key handle is only an id; the store stays open for other users.
TRegIniFile::~TRegIniFile() = default;

KeyId TRegIniFile::Base(const std::string& key) const {
  return !key.empty() && key[0] == '\\' ? Store::kRoot : current_;
}

std::string TRegIniFile::Relative(const std::string& key) {
  return !key.empty() && key[0] == '\\' ? key.substr(1) : key;
}

bool TRegIniFile::OpenKey(const std::string& key, bool canCreate) {
  try {
    const auto id = canCreate ? std::optional<KeyId>(store_->CreateKey(Base(key), Relative(key)))
                              : store_->OpenKey(Base(key), Relative(key));
    if (!id) return false;
    current_ = *id;
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool TRegIniFile::KeyExists(const std::string& key) {
  try {
    return store_->OpenKey(Base(key), Relative(key)).has_value();
  } catch (const Error&) {
    return false;
  }
}

bool TRegIniFile::CreateKey(const std::string& key) {
  try {
    store_->CreateKey(Base(key), Relative(key));
    return true;
  } catch (const Error& e) {
    throw ERegistryException("Failed to create key " + key, e.what());
  }
}

bool TRegIniFile::DeleteKey(const std::string& key) {
  try {
    return store_->DeleteKey(Base(key), Relative(key));
  } catch (const Error&) {
    return false;
  }
}

bool TRegIniFile::ValueExists(const std::string& name) {
  try {
    return store_->GetValue(current_, name).has_value();
  } catch (const Error&) {
    return false;
  }
}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& defaultValue) {
  std::optional<Value> value;
  try {
    const auto key = section.empty() ? current_ : store_->OpenKey(Base(section), Relative(section));
    if (key) value = store_->GetValue(*key, ident);
  } catch (const Error& e) {
    // A store that cannot answer is not a missing value: the default would
    // hide the failure and invite writing over what is really there.
    throw ERegistryException("Failed to get data for '" + ident + "'", e.what());
  }
  if (!value) return defaultValue;
  if (value->type != ValueType::String)
    throw EInvalidDataType("Invalid data type for '" + ident + "'");
  return value->data;
}

void TRegIniFile::WriteString(const std::string& section, const std::string& ident,
                              const std::string& value) {
  KeyId key = current_;
  if (!section.empty()) {
    try {
      key = store_->CreateKey(Base(section), Relative(section));
    } catch (const Error& e) {
      throw ERegistryException("Failed to create key " + section, e.what());
    }
  }
  try {
    store_->SetValue(key, ident, Value{ValueType::String, value});
  } catch (const Error& e) {
    throw ERegistryException("Failed to set data for '" + ident + "'", e.what());
  }
}

bool TRegIniFile::ReadBool(const std::string& section, const std::string& ident,
                           bool defaultValue) {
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
  if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    limit = 0xFFFFFFFFu;
    for (i += 2; i < text.size(); ++i) {
      const int d = HexDigit(text[i]);
      if (d < 0) return std::nullopt;
      magnitude = magnitude * 16 + std::uint64_t(d);
      if (magnitude > limit) return std::nullopt;
    }
  } else {
    limit = negative ? 2147483648u : 2147483647u;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      magnitude = magnitude * 10 + std::uint64_t(text[i] - '0');
      if (magnitude > limit) return std::nullopt;
    }
  }
  // Hexadecimal texts name a 32-bit pattern; the conversion wraps.
  const auto bits = std::uint32_t(negative ? 0 - magnitude : magnitude);
  return std::int32_t(bits);
}

}  // namespace store
