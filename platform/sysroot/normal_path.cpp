/*
 * Makes a host path absolute against the current folder, then normalizes it lexically and drops
 * any trailing separator.
 */
#include "platform/sysroot/normal_path.h"

#include <system_error>

namespace zk::sysroot::detail {

std::filesystem::path NormalPath(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path normal = std::filesystem::absolute(path, error);
  // When the current folder cannot be read, the path is normalized as given and may stay relative.
  if (error) {
    normal = path;
  }
  normal = normal.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) {
    normal = normal.parent_path();  // "/a/b/" -> "/a/b"
  }
  return normal;
}

}  // namespace zk::sysroot::detail
