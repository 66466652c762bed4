#include "platform/sysroot/normal_path.h"
#include "platform/sysroot/sysroot.h"

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>

namespace zk::sysroot {

namespace {

// Any object of this library: dladdr names the file that holds it.
const char kAnchor = 0;

std::filesystem::path FindLibraryDirectory() {
  if (const char* folder = std::getenv("ZK_LIBDIR"); folder != nullptr && *folder != '\0') {
    return detail::NormalPath(folder);
  }
  Dl_info info{};
  if (::dladdr(&kAnchor, &info) != 0 && info.dli_fname != nullptr) {
    return detail::NormalPath(std::filesystem::path(info.dli_fname).parent_path());
  }
  return {};
}

}  // namespace

const std::filesystem::path& LibraryDirectory() {
  static const std::filesystem::path folder = FindLibraryDirectory();
  return folder;
}

}  // namespace zk::sysroot
