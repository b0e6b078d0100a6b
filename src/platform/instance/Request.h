// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace instance {

// What a later start asks of the running player, in one message over the
// instance socket. The receiver treats every byte as untrusted: each part
// has one form, every path is absolute, and nothing but these requests is
// taken.
//
// The message is lines of text ended by '\n', never a NUL:
//   "<name>: come forward"        the panel comes forward, as ever
//   "<name>: open"                then one "target <URI-encoded>" line each
//   "<name>: command <verb>"      a remote command (kCommands)
// each optionally followed by one "token <printable text>" line: the
// desktop's activation token for the window that comes forward.
struct Ask {
  enum class Kind { kComeForward, kOpen, kCommand };
  Kind kind = Kind::kComeForward;
  std::string command;               // kCommand: one of kCommands
  std::vector<std::string> targets;  // kOpen: absolute paths and URIs
  std::string token;                 // may be empty
  friend bool operator==(const Ask&, const Ask&) = default;
};

// The remote commands, as the command line spells them without "--".
inline constexpr const char* kCommands[] = {"play-pause", "play",     "pause", "stop",
                                            "next",       "previous", "eject"};
bool IsCommand(std::string_view verb);
// %XX escapes decoded (to any byte, NUL included); nothing for a broken one.
std::optional<std::string> PercentDecoded(std::string_view text);
// "scheme://...": a URI, which names its place by itself; anything else is
// a path, absolute or not.
bool IsUri(std::string_view text);

// Larger messages are refused unread; a start sends far less.
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;
inline constexpr std::size_t kMaxTargets = 32;
inline constexpr std::size_t kMaxPathBytes = 4096;  // PATH_MAX
inline constexpr std::size_t kMaxTokenBytes = 512;

std::string EncodeRequest(const std::string& name, const Ask& request);
// The request `bytes` carry for an instance of `name`, or nothing with the
// reason in `why` (one short phrase).
std::optional<Ask> DecodeRequest(std::string_view bytes, const std::string& name, std::string* why);

// The running player's answer: "ok", or the one line that says why not.
std::string EncodeAnswer(const std::string& refusal);
// Nothing for a message that is no answer.
std::optional<std::string> DecodeAnswer(std::string_view bytes);

}  // namespace instance
