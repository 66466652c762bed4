#include "platform/sysroot/root_access.h"

#include "platform/posix/accounts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace zk::sysroot {

namespace {

std::string OwnerName(uid_t uid) { return posix::AccountName(uid).value_or("uid " + std::to_string(uid)); }

}  // namespace

std::optional<std::string> RootAccessProblem(const std::filesystem::path& root) {
  // Every user must be able to pass each folder on the way and the
  // sysroot's own (its entries are found by name).
  std::filesystem::path folder;
  for (const auto& part : root) {
    folder /= part;
    if (::access(folder.c_str(), X_OK) == 0) continue;
    if (errno != EACCES && errno != EPERM) return std::nullopt;  // missing: made or refused where it is used
    struct stat status {};
    std::string held;
    if (::stat(folder.c_str(), &status) == 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
      held = " (mode " + std::string(mode) + ", owner " + OwnerName(status.st_uid) + ")";
    }
    std::string words = "the sysroot " + root.string() + ": this user cannot enter the folder " + folder.string() + held;
    if (folder == root) words += "; its owner lets every user in with chmod 0755";
    return words;
  }
  return std::nullopt;
}

}  // namespace zk::sysroot
