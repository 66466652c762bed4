// A wizard folder in a private sysroot: C:\pkg holds the wizard library's
// name and the setup-information file a test writes there.
#pragma once

#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zk::setup::testing {

inline constexpr char16_t kWizardPath[] = u"C:\\pkg\\ZKSetupW64.DLL";

class SetupFolderTest : public zk::test::TempSysrootTest {
 protected:
  std::filesystem::path Folder() const {
    auto folder = sysroot_.Path() / "c" / "pkg";
    std::filesystem::create_directories(folder);
    return folder;
  }
  // Writes bytes as they are.
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Folder() / name, std::ios::binary) << bytes;
  }
  // Writes UTF-16 text as UTF-16LE with a byte-order mark.
  void WriteUtf16(const std::string& name, std::u16string_view text) const {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    WriteBytes(name, bytes);
  }
};

}  // namespace zk::setup::testing
