// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance channel: connections of this user send whatever the
// input holds; the running instance takes exactly the messages that decode
// as requests (each of which encodes back to itself), comes forward for
// exactly the "come forward" ones, and stays ready for the next.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Check.h"
#include "platform/instance/Guard.h"

namespace {

// Messages in one input are split at this byte; the request never holds it.
constexpr char kSplit = '\x1e';
// Fewer than the connections the guard lets wait, so none is turned away.
constexpr std::size_t kMaxMessages = 6;

instance::Guard* guard = nullptr;
std::string socket_path;
int heard = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/qv-fuzz-instance-XXXXXX";
  FUZZ_CHECK(::mkdtemp(dir) != nullptr);
  guard = new instance::Guard(dir, instance::kInstanceName);
  FUZZ_CHECK(!guard->IsDuplicate() && guard->StartAnswering());
  guard->OnComeForward = [] { ++heard; };
  socket_path = std::string(dir) + "/quorvane-cdplayer.sock";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> messages;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (messages.size() < kMaxMessages) {
    const auto cut = rest.find(kSplit);
    messages.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }

  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
  int expected = 0;
  int forward = 0;
  for (std::string_view m : messages) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0);
    // An empty message is a start that connects and says nothing.
    if (!m.empty()) {
      const ssize_t sent = ::send(fd, m.data(), m.size(), MSG_NOSIGNAL);
      std::string why;
      const auto ask = instance::DecodeRequest(m, instance::kInstanceName, &why);
      if (ask) {
        const std::string again = instance::EncodeRequest(instance::kInstanceName, *ask);
        FUZZ_CHECK(instance::DecodeRequest(again, instance::kInstanceName, &why) == ask);
      }
      if (sent == ssize_t(m.size()) && ask) {
        ++expected;
        forward += ask->kind == instance::Ask::Kind::kComeForward;
      }
    }
    ::close(fd);
  }
  const int before = heard;
  const int got = guard->Poll();
  FUZZ_CHECK(got == expected);
  FUZZ_CHECK(heard - before == forward);
  FUZZ_CHECK(guard->Answering());
  return 0;
}
