/*
 * Creates a uniquely named temporary folder and points ZK_ROOT and this process's sysroot at it;
 * on destruction, restores ZK_ROOT and deletes the folder.
 */
#include "tests/support/temp_sysroot.h"

#include "platform/sysroot/sysroot.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zk::test {

TempSysroot::TempSysroot() {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  // Short: sockets live under <root>/run and their paths are limited.
  std::string pattern = ((error ? std::filesystem::path("/tmp") : temp) / "zk710-XXXXXX").string();
  // mkdtemp writes the unique name into the pattern's X's in place.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = pattern;
  if (const char* former = std::getenv("ZK_ROOT")) {
    formerZkRoot_ = former;
  }
  ::setenv("ZK_ROOT", path_.c_str(), 1);
  sysroot::UseRoot(path_);
}

TempSysroot::~TempSysroot() {
  if (formerZkRoot_) {
    ::setenv("ZK_ROOT", formerZkRoot_->c_str(), 1);
  } else {
    ::unsetenv("ZK_ROOT");
  }
  std::error_code error;
  // The error code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, error);
}

}  // namespace zk::test
