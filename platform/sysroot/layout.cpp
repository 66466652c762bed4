#include "platform/sysroot/layout.h"

#include "platform/sysroot/path_mapping.h"
#include "platform/sysroot/sysroot.h"

#include <array>
#include <string>
#include <system_error>

namespace zk::sysroot::detail {

void CreateLayout(const std::filesystem::path& root) {
  std::error_code error;
  std::filesystem::create_directories(root, error);
  for (const char* folder : {"registry", "run", "state"}) {
    std::filesystem::create_directory(root / folder, error);
  }
  // The machine's shared names (pipes, mutexes) live under run; every local
  // user's processes make their own there, as in /tmp.
  std::filesystem::permissions(root / "run", std::filesystem::perms::all | std::filesystem::perms::sticky_bit,
                               error);
  const std::array<std::u16string, 7> windowsFolders = {
      SystemDirectory(), TempDirectory(), std::u16string(u"C:\\Program Files"),
      SpoolDirectory(), DriverDirectory(), InfDirectory(), KernelDriverDirectory()};
  for (const auto& folder : windowsFolders) {
    if (const auto host = MapWindowsPath(root, folder)) {
      std::filesystem::create_directories(*host, error);
    }
  }
}

}  // namespace zk::sysroot::detail
