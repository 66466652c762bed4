// Files of the test's sysroot by their Windows paths, made and read on the
// host side, so a test sets up and checks what the code under test sees.
#pragma once

#include "platform/sysroot/sysroot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zk::test {

inline std::filesystem::path HostOf(const std::u16string& windowsPath) {
  const auto host = sysroot::HostPath(windowsPath);
  EXPECT_TRUE(host.has_value());
  return host.value_or(std::filesystem::path());
}

// Writes the file, making its folders.
inline void PutFile(const std::u16string& windowsPath, const std::string& bytes) {
  const auto host = HostOf(windowsPath);
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

inline std::string FileBytes(const std::u16string& windowsPath) {
  std::ifstream in(HostOf(windowsPath), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline bool FileExists(const std::u16string& windowsPath) { return std::filesystem::exists(HostOf(windowsPath)); }

}  // namespace zk::test
