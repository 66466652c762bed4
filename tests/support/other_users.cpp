#include "tests/support/other_users.h"

#include <sys/stat.h>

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
    if (folder == folder.root_path()) break;
  }
  return true;
}

}  // namespace zk::test
