// A sysroot with helpers to make and read files by their Windows paths.
#pragma once

#include "platform/fileapi/fileapi.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/last_error.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace zk::test {

// The helpers go straight to the host file and bypass the emulated API, so a test can set up and
// inspect files apart from the calls under test.
class FileApiTest : public TempSysrootTest {
 protected:
  static std::filesystem::path Host(const std::u16string& windowsPath) {
    // value() throws if HostPath gives no host path for the Windows path, so a bad path stops the
    // test rather than using an empty path.
    return sysroot::HostPath(windowsPath).value();
  }
  static void Put(const std::u16string& windowsPath, const std::string& bytes) {
    const auto host = Host(windowsPath);
    // Parent folders are created first, so Put works in a fresh sysroot where nothing exists yet.
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
  static std::string Get(const std::u16string& windowsPath) {
    std::ifstream in(Host(windowsPath), std::ios::binary);
    // The whole file is read as bytes; a missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static bool Exists(const std::u16string& windowsPath) { return std::filesystem::exists(Host(windowsPath)); }
};

}  // namespace zk::test
