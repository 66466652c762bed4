/*
 * Looks up an account's name by uid through the reentrant getpwuid_r, with a fixed 16384-byte
 * buffer for the entry's strings.
 */
#include "platform/posix/accounts.h"

#include <pwd.h>

#include <vector>

namespace zk::posix {

// A lookup error, a missing entry or a null name gives nullopt.
std::optional<std::string> AccountName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_name == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_name);
}

}  // namespace zk::posix
