// A fuzz target's own sysroot: a fresh folder in the temporary folder,
// removed when the run ends, so no target leaves files behind.
#pragma once

#include <filesystem>
#include <string_view>

#include "fuzz/fuzz_temp_folder.h"
#include "platform/sysroot/sysroot.h"

namespace zk::fuzz {

// Makes the folder and the current sysroot on the first call; the later
// calls answer the same folder.
inline const std::filesystem::path& UseFuzzSysroot(std::string_view name) {
  static const TempFolder root(name);
  static const bool used = [] {
    sysroot::UseRoot(root.Path());
    return true;
  }();
  (void)used;
  return root.Path();
}

}  // namespace zk::fuzz
