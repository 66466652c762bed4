#include "platform/sysroot/layout.h"

#include "platform/posix/shared_files.h"
#include "platform/sysroot/path_mapping.h"
#include "platform/sysroot/sysroot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <system_error>

namespace zk::sysroot::detail {

void CreateLayout(const std::filesystem::path& root) {
  std::error_code error;
  std::filesystem::create_directories(root, error);
  // Made by root or the sysroot's owner alone: a folder every user writes
  // into that another user made first would be that user's to empty, so no
  // other user's process makes any (the spooler uses its folders only while
  // they are root's or the owner's).
  struct stat info {};
  if (::stat(root.c_str(), &info) != 0 || (::geteuid() != 0 && ::geteuid() != info.st_uid)) return;
  for (const char* folder : {"registry", "run", "state"}) {
    std::filesystem::create_directory(root / folder, error);
  }
  // The machine's shared names (pipes, mutexes) live under run; every local
  // user's processes make their own there, as in /tmp. The spooler's job
  // claims (run/spooler) and its ended jobs' records are every user's too.
  // Made here, so that the set-up's own processes, the administrator's, own
  // them (the owner of a sticky folder may remove any entry in it).
  for (const char* folder : {"run", "run/spooler", "run/pipes", "run/locks", "state/spooler", "state/spooler/ended"}) {
    posix::MakeSharedFolder(root / folder);
  }
  const std::array<std::u16string, 7> windowsFolders = {
      SystemDirectory(), TempDirectory(), std::u16string(u"C:\\Program Files"),
      SpoolDirectory(), DriverDirectory(), InfDirectory(), KernelDriverDirectory()};
  for (const auto& folder : windowsFolders) {
    if (const auto host = MapWindowsPath(root, folder)) {
      std::filesystem::create_directories(*host, error);
    }
  }
  // Every local user makes a profile of its own in C:\Users, private to it.
  if (const auto users = MapWindowsPath(root, u"C:\\Users")) posix::MakeSharedFolder(*users);
  // Every local user spools jobs; each job's files are its user's own.
  if (const auto spool = MapWindowsPath(root, SpoolDirectory())) posix::MakeSharedFolder(*spool);
}

}  // namespace zk::sysroot::detail
