// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/Request.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace instance {

namespace {

// Turns requests and their answers into lines of text and back. EncodeRequest escapes each target
// so that it stays on one line; DecodeRequest splits the bytes into lines, matches the first
// against the name, then takes targets and token only in the order EncodeRequest writes them.
// Target undoes the escaping and applies the path rules. DecodeRequest gives its reason for a
// refusal through `why`, which must not be null.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Paths may hold any byte but NUL, newlines included: on the wire every
// byte outside a plain set is %XX, so that a line is always one target.
std::string Escape(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    // '%' is not in the plain set, so it goes out as %25 and decoding gives back the same bytes.
    if (std::isalnum(c) || std::strchr("/._-~:+,=@", c) != nullptr) {
      out += char(c);
    } else {
      out += '%';
      // `c` is unsigned, so both indexes stay within 0 to 15: a space, 0x20, becomes "%20".
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    }
  }
  return out;
}

// -1 marks a character that is no hex digit. Lower case is taken too, though Escape writes upper
// case.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view text, std::string* why) {
  std::optional<std::string> out = PercentDecoded(text);
  if (!out) {
    *why = "a broken %-escape";
    return out;
  }
  // DecodeRequest's own search sees only raw NULs; one written as %00 appears here, after
  // decoding.
  if (out->find('\0') != std::string::npos) {
    *why = "a NUL in a path";
    return std::nullopt;
  }
  return out;
}

// Passes 0x21 to 0x7E. Spaces fail, and so do bytes from 0x80 up, whether char is signed or not.
bool Printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// substr stops at the end of `text`, so a text shorter than `start` compares unequal instead of
// being read past its end.
bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

std::optional<std::string> Target(std::string_view escaped, std::string* why) {
  std::optional<std::string> target = Unescape(escaped, why);
  if (!target) return target;
  // The limit counts decoded bytes; the escaped form can be three times as long.
  if (target->size() > kMaxPathBytes) {
    *why = "a path longer than " + std::to_string(kMaxPathBytes) + " bytes";
    return std::nullopt;
  }
  // The running player resolves nothing against a folder it does not know.
  if (!StartsWith(*target, "/") && !IsUri(*target)) {
    *why = "not an absolute path";
    return std::nullopt;
  }
  return target;
}

}  // namespace

std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%2F" gives 2 * 16 + 15 = 47, a '/', while "%2" at the
    // end is refused.
    const int hi = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    out += char(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool IsUri(std::string_view text) {
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(text[0])))
    return false;
  return std::all_of(text.begin(), text.begin() + std::ptrdiff_t(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

bool IsCommand(std::string_view verb) {
  return std::any_of(std::begin(kCommands), std::end(kCommands),
                     [verb](const char* c) { return verb == c; });
}

std::string EncodeRequest(const std::string& name, const Ask& request) {
  std::string out = name + ": ";
  switch (request.kind) {
    case Ask::Kind::kComeForward:
      out += "come forward\n";
      break;
    case Ask::Kind::kOpen:
      out += "open\n";
      for (const std::string& t : request.targets)
        out += "target " + Escape(t) + "\n";
      break;
    case Ask::Kind::kCommand:
      out += "command " + request.command + "\n";
      break;
  }
  // The token goes last because DecodeRequest looks for it only after the targets.
  if (!request.token.empty()) out += "token " + request.token + "\n";
  return out;
}

std::optional<Ask> DecodeRequest(std::string_view bytes, const std::string& name,
                                 std::string* why) {
  auto refuse = [why](std::string reason) {
    *why = std::move(reason);
    return std::nullopt;
  };
  if (bytes.size() > kMaxRequestBytes)
    return refuse("longer than " + std::to_string(kMaxRequestBytes) + " bytes");
  if (bytes.find('\0') != std::string_view::npos) return refuse("a NUL byte");
  // With a final '\n' assured, every find below succeeds and there is at least one line, so
  // lines[0] exists.
  if (bytes.empty() || bytes.back() != '\n') return refuse("not a request");
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find('\n', at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  const std::string head = name + ": ";
  if (!StartsWith(lines[0], head)) return refuse("not a request");
  const std::string_view what = lines[0].substr(head.size());
  Ask request;
  std::size_t next = 1;
  if (what == "come forward") {
    request.kind = Ask::Kind::kComeForward;
  } else if (what == "open") {
    request.kind = Ask::Kind::kOpen;
    for (; next < lines.size() && StartsWith(lines[next], "target "); ++next) {
      // Checked before the push: target number kMaxTargets is still taken, the next one refused.
      if (request.targets.size() == kMaxTargets)
        return refuse("more than " + std::to_string(kMaxTargets) + " discs");
      // 7 is the length of "target ". Target has already set `why` when it returns nothing.
      std::optional<std::string> target = Target(lines[next].substr(7), why);
      if (!target) return std::nullopt;
      request.targets.push_back(std::move(*target));
    }
    if (request.targets.empty()) return refuse("nothing to open");
  } else if (StartsWith(what, "command ") && IsCommand(what.substr(8))) {
    request.kind = Ask::Kind::kCommand;
    request.command = std::string(what.substr(8));
  } else {
    return refuse("not a request");
  }
  if (next < lines.size() && StartsWith(lines[next], "token ")) {
    const std::string_view token = lines[next].substr(6);
    if (token.empty() || token.size() > kMaxTokenBytes || !Printable(token))
      return refuse("a malformed activation token");
    request.token = std::string(token);
    ++next;
  }
  // Any line left over refuses the whole message, such as a target after "come forward" or a
  // second token.
  if (next != lines.size()) return refuse("not a request");
  return request;
}

std::string EncodeAnswer(const std::string& refusal) {
  if (refusal.empty()) return "ok\n";
  std::string line = refusal;
  // A newline inside the reason would break the answer's single line.
  std::replace(line.begin(), line.end(), '\n', ' ');
  return "refused: " + line + "\n";
}

std::optional<std::string> DecodeAnswer(std::string_view bytes) {
  if (bytes == "ok\n") return std::string();
  // "refused: " is 9 bytes and the newline 1, so more than 10 means a reason of at least one byte;
  // an empty result therefore stands for "ok" alone. "refused: busy\n" has 14 bytes and yields the
  // 4 of "busy".
  if (StartsWith(bytes, "refused: ") && bytes.size() > 10 && bytes.back() == '\n' &&
      bytes.size() <= kMaxPathBytes * 2 && bytes.find('\0') == std::string_view::npos)
    return std::string(bytes.substr(9, bytes.size() - 10));
  return std::nullopt;
}

}  // namespace instance
