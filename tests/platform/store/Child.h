#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace store::testing {

// A private directory under the system's temporary directory, removed with
// everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs `body` in a forked child and returns what it returned, or a line
// starting with "child:" when it threw or died. The child opens its own
// stores; it never touches the parent's connections.
std::string RunChild(const std::function<std::string()>& body);

// True when this process may change its user (tests run as root in CI).
bool CanSwitchUser();
// The user that tests switch to, and a call to switch to it.
constexpr uid_t kOtherUser = 65534;
void BecomeOtherUser();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace store::testing
