// SPDX-License-Identifier: GPL-3.0-or-later
// What a later start asks, on the wire and through two guards: every request
// comes back as it was sent, every odd message is refused with its reason,
// and the answer reaches the start that asked.
#include "platform/instance/Request.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/instance/Guard.h"

namespace instance {
namespace {

namespace fs = std::filesystem;

// Each encoded request starts with this name, so a message under another name, such as "Other
// Player", is refused as not a request.
const std::string kName = kInstanceName;

// Without a token the field stays empty. The decoder refuses a "token " line with nothing after
// it, so an empty token has to travel as no line at all for such a request to come back equal.
Ask Open(std::vector<std::string> targets, std::string token = {}) {
  Ask a;
  a.kind = Ask::Kind::kOpen;
  a.targets = std::move(targets);
  a.token = std::move(token);
  return a;
}

Ask Command(std::string verb) {
  Ask a;
  a.kind = Ask::Kind::kCommand;
  a.command = std::move(verb);
  return a;
}

TEST(InstanceRequest, EveryRequestComesBackAsItWasSent) {
  Ask forward;
  forward.token = "wayland-token_0123:abc";
  const std::vector<Ask> asks = {
      Ask{},
      forward,
      Open({"/home/u/Music/Night Ferry.cue"}),
      // Any byte but NUL may be in a path: newlines, '%', UTF-8, spaces.
      Open({"/a\nb/c%20d.cue", "/m\xc3\xbcsic/x y.toc", "cdda://sr0"}, "T1"),
      // URIs go as they are, for the player to judge what they name.
      Open({"file:///home/u/a%20b.cue", "smb://host/share/x.cue"}),
      Command("play-pause"),
      Command("eject"),
  };
  for (const Ask& ask : asks) {
    const std::string bytes = EncodeRequest(kName, ask);
    SCOPED_TRACE(bytes);
    // The decoder refuses a message holding a NUL byte, so the encoder must not write one.
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    std::string why;
    const auto back = DecodeRequest(bytes, kName, &why);
    // The assertion has to stop the test here, because the next line dereferences the result.
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, ask);
  }
  // The request every player has sent stays what it was.
  EXPECT_EQ(EncodeRequest(kName, Ask{}), Guard::Request(kName));
}

TEST(InstanceRequest, OddMessagesAreRefusedWithTheirReason) {
  const std::string open = kName + ": open\n";
  // The row that uses this puts a slash in front, so its path is two bytes over kMaxPathBytes.
  const std::string big(kMaxPathBytes + 1, 'x');
  std::string many = open;
  // The bound is included, which gives kMaxTargets + 1 targets: one more than a request may name.
  for (std::size_t i = 0; i <= kMaxTargets; ++i)
    many += "target /d" + std::to_string(i) + ".cue\n";
  struct Case {
    std::string bytes;
    std::string why;
  };
  // Reasons are compared word for word, and three of them spell out a limit (4096, 32, 65536).
  // Changing one of those constants means changing its text here as well.
  const std::vector<Case> cases = {
      {"", "not a request"},
      {"hello\n", "not a request"},
      {"Other Player: come forward\n", "not a request"},
      {kName + ": come forward", "not a request"},  // no end of line
      {kName + ": come forward\nx\n", "not a request"},
      {kName + ": come forward\n" + kName + ": come forward\n", "not a request"},
      {open, "nothing to open"},
      {open + "target b.cue\n", "not an absolute path"},
      {open + "target ../etc/passwd\n", "not an absolute path"},
      {open + "target file:a.cue\n", "not an absolute path"},
      {open + "target ://a.cue\n", "not an absolute path"},
      {open + "target 1x://a.cue\n", "not an absolute path"},
      {open + "target /a%00.cue\n", "a NUL in a path"},
      {open + "target /a" + std::string(1, '\0') + ".cue\n", "a NUL byte"},
      {open + "target /a%2\n", "a broken %-escape"},
      {open + "target /a%zz\n", "a broken %-escape"},
      {open + "target /" + big + "\n", "a path longer than 4096 bytes"},
      {many, "more than 32 discs"},
      {open + "target /a.cue\ntoken \n", "a malformed activation token"},
      {open + "target /a.cue\ntoken a b\n", "a malformed activation token"},
      {open + "target /a.cue\ntoken \xc3\xbc\n", "a malformed activation token"},
      {open + "target /a.cue\ntoken " + std::string(kMaxTokenBytes + 1, 't') + "\n",
       "a malformed activation token"},
      {open + "target /a.cue\ntoken t\ntoken u\n", "not a request"},
      {kName + ": command reboot\n", "not a request"},
      {kName + ": command \n", "not a request"},
      {kName + ": command next\ntarget /a.cue\n", "not a request"},
      {std::string(kMaxRequestBytes + 1, '\n'), "longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    // Only the first 60 bytes are shown on failure, since the rows that test the limits run to
    // thousands.
    SCOPED_TRACE(c.bytes.substr(0, 60));
    std::string why;
    EXPECT_FALSE(DecodeRequest(c.bytes, kName, &why));
    EXPECT_EQ(why, c.why);
  }
}

// An accepted request decodes to an empty string, an unreadable answer to no value at all. That is
// why "refused: \n" must not decode: an empty reason would look like acceptance.
TEST(InstanceRequest, TheAnswerIsOkOrOneLine) {
  EXPECT_EQ(DecodeAnswer(EncodeAnswer("")), "");
  EXPECT_EQ(DecodeAnswer(EncodeAnswer("x.txt is not a disc image.")), "x.txt is not a disc image.");
  // A refusal of several lines goes as one.
  EXPECT_EQ(DecodeAnswer(EncodeAnswer("a\nb")), "a b");
  for (const std::string odd : {"", "ok", "refused: \n", "nonsense\n", "refused: a\0b\n"})
    EXPECT_FALSE(DecodeAnswer(odd)) << odd;
}

// Gives each test a fresh directory for its lock and socket. Guards built on the same directory
// and name find each other, while those of different tests stay apart.
class InstanceAnswer : public ::testing::Test {
 protected:
  InstanceAnswer() {
    // mkdtemp writes the final name over the X's in place, so the pattern must be a writable
    // string and is read only after the call.
    std::string pattern = (fs::temp_directory_path() / "qv-answer-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  ~InstanceAnswer() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(dir, ignored);
  }
  std::string dir;
};

// Everything runs on one thread, so the order matters: a later guard sends its request while being
// constructed, Poll on the first one reads and answers it, and only then can AwaitAnswer find
// something. Awaiting before polling would just use up the time.
TEST_F(InstanceAnswer, TheRunningOneAnswersWhatItWasAskedAndTheStartHearsIt) {
  Guard first(dir, kName);
  ASSERT_TRUE(first.StartAnswering());
  std::vector<Ask> heard;
  std::vector<std::string> refused;
  // The returned string is the answer: empty accepts the request, anything else is the refusal
  // that the asking start reads from Refusal().
  first.OnRequest = [&](const Ask& ask) -> std::string {
    heard.push_back(ask);
    return ask.targets.size() == 2 ? "only one, please" : "";
  };
  first.OnRefused = [&](const std::string& why) { refused.push_back(why); };

  Guard taken(dir, kName, Open({"/m/a.cue"}, "tok"));
  ASSERT_TRUE(taken.IsDuplicate());
  ASSERT_TRUE(taken.RequestDelivered());
  // Poll returns how many well-formed requests it took, refused ones included. A message that does
  // not decode is answered but not counted.
  EXPECT_EQ(first.Poll(), 1);
  ASSERT_TRUE(taken.AwaitAnswer(1000));
  EXPECT_EQ(taken.Refusal(), "");

  Guard declined(dir, kName, Open({"/m/a.cue", "/m/b.cue"}));
  EXPECT_EQ(first.Poll(), 1);
  ASSERT_TRUE(declined.AwaitAnswer(1000));
  EXPECT_EQ(declined.Refusal(), "only one, please");

  Guard command(dir, kName, Command("next"));
  EXPECT_EQ(first.Poll(), 1);
  ASSERT_TRUE(command.AwaitAnswer(1000));
  EXPECT_EQ(command.Refusal(), "");
  // Checked with ASSERT because the lines below index into the list. The declined request is
  // heard[1], so "next" is heard[2].
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0], Open({"/m/a.cue"}, "tok"));
  EXPECT_EQ(heard[2], Command("next"));
  EXPECT_TRUE(refused.empty());

  // A start that goes before its answer comes leaves the player as it was.
  { Guard gone(dir, kName, Command("stop")); }
  // The request outlives the guard that sent it, so it is still counted, although nobody is left
  // to read the answer.
  EXPECT_EQ(first.Poll(), 1);
  EXPECT_TRUE(first.Answering());
}

TEST_F(InstanceAnswer, AnOddMessageIsAnsweredWithWhyAndToldToTheProgram) {
  Guard first(dir, kName);
  ASSERT_TRUE(first.StartAnswering());
  int requests = 0;
  std::vector<std::string> refused;
  first.OnRequest = [&](const Ask&) -> std::string {
    ++requests;
    return {};
  };
  first.OnRefused = [&](const std::string& why) { refused.push_back(why); };
  // This socket type keeps message boundaries, so one send arrives as one request and one recv
  // yields one whole answer.
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Must match the socket name that Guard uses inside its directory, or the connect below fails.
  const std::string path = dir + "/quorvane-cdplayer.sock";
  // The address was zeroed above, and copying one byte less than the field holds leaves a
  // terminating NUL.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  const std::string relative = kName + ": open\ntarget a.cue\n";
  ASSERT_EQ(::send(fd, relative.data(), relative.size(), 0), ssize_t(relative.size()));
  EXPECT_EQ(first.Poll(), 0);
  char answer[256];
  // Poll has already sent the answer by now, so there is no need to wait. If it were missing, the
  // test would fail instead of hanging.
  const ssize_t n = ::recv(fd, answer, sizeof answer, MSG_DONTWAIT);
  ::close(fd);
  // A failed recv gives -1, which would turn into a huge length in the string built below.
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(answer, std::size_t(n)), "refused: not an absolute path\n");
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(refused, (std::vector<std::string>{"not an absolute path"}));
}

TEST_F(InstanceAnswer, NoAnswerInTimeIsAProblemAndAPlayerThatHangsUpTookIt) {
  Guard first(dir, kName);
  ASSERT_TRUE(first.StartAnswering());
  Guard waiting(dir, kName, Command("next"));
  ASSERT_TRUE(waiting.RequestDelivered());
  // Nobody polls the first: no answer.
  EXPECT_FALSE(waiting.AwaitAnswer(20));
  EXPECT_EQ(waiting.Problem(), "the running player did not answer");
  // Without OnRequest, only coming forward is taken.
  int forward = 0;
  first.OnComeForward = [&] { ++forward; };
  Guard opening(dir, kName, Open({"/a.cue"}));
  Guard coming(dir, kName);
  // Three requests are waiting: "next" from the start that gave up, the open, and the plain start.
  EXPECT_EQ(first.Poll(), 3);  // the late one among them
  ASSERT_TRUE(opening.AwaitAnswer(1000));
  EXPECT_EQ(opening.Refusal(), "this player takes no such request");
  ASSERT_TRUE(coming.AwaitAnswer(1000));
  EXPECT_EQ(coming.Refusal(), "");
  // Only the plain start reaches this callback; neither "next" nor the open falls back to it.
  EXPECT_EQ(forward, 1);
}

TEST_F(InstanceAnswer, APlayerFromBeforeAnswersHangsUpAndTheStartCountsItAsTaken) {
  Guard holder(dir, kName);  // holds the lock; the socket is an old player's
  const std::string path = dir + "/quorvane-cdplayer.sock";
  const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  // The path is free because the holder never calls StartAnswering. Binding has to come before the
  // second guard is built, since its constructor already connects and sends.
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  // The backlog lets the second guard connect and send before accept is called, which a single
  // thread needs.
  ASSERT_EQ(::listen(listener, 4), 0);
  Guard second(dir, kName);
  ASSERT_TRUE(second.RequestDelivered());
  const int peer = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  char buf[128];
  EXPECT_EQ(::recv(peer, buf, sizeof buf, 0), ssize_t(Guard::Request(kName).size()));
  ::close(peer);
  // A closed connection counts as taken, unlike one that stays open and silent, which runs out of
  // time and sets Problem().
  EXPECT_TRUE(second.AwaitAnswer(1000));
  EXPECT_EQ(second.Refusal(), "");
  EXPECT_EQ(second.Problem(), "");
  ::close(listener);
}

}  // namespace
}  // namespace instance
