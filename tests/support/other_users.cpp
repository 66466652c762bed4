/*
 * Opens a folder tree to every user, checks that a program can be run by others, and runs work in
 * a forked child switched to another user.
 */
#include "tests/support/other_users.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zk::test {

void OpenToEveryUser(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  const auto everyone = fs::perms::others_read | fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions(root, everyone, fs::perm_options::add);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory()) fs::permissions(entry.path(), everyone, fs::perm_options::add);
  }
}

bool RunnableByOthers(const std::filesystem::path& program) {
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
  for (auto folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
    // The root is its own parent, so this stop ends the climb; a relative path ends instead when
    // its parent is empty.
    if (folder == folder.root_path()) break;
  }
  return true;
}

bool BecomeUser(uid_t uid) {
  // Groups and group id change first: once the user id is dropped, the process may no longer
  // change them.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

int ExitCodeAsUser(uid_t uid, const std::function<int()>& work) {
  constexpr int kCannotBecome = 100;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(BecomeUser(uid) ? work() : kCannotBecome);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  // Work that answers 100 also reads as -1.
  return WEXITSTATUS(status) == kCannotBecome ? -1 : WEXITSTATUS(status);
}

}  // namespace zk::test
