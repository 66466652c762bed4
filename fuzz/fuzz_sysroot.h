// A fuzz target's own sysroot: a fresh folder under /tmp, removed when the
// run ends, so no target leaves files behind.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/sysroot/sysroot.h"

namespace zk::fuzz {

// Makes the folder and the current sysroot on the first call; the later
// calls answer the same folder.
inline const std::filesystem::path& UseFuzzSysroot(std::string_view name) {
  static const std::filesystem::path root = [name] {
    std::string pattern = "/tmp/zk-" + std::string(name) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  static const bool used = [] {
    zk::sysroot::UseRoot(root);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
    });
    return true;
  }();
  (void)used;
  return root;
}

}  // namespace zk::fuzz
