// A sysroot with an information file and the registry values the install
// plan reads, written by the test.
#pragma once

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/shell/shell_folders.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "setup/installer/inf_reader.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zk::installer::test {

// Per test, a fixture whose registry and code page match what the plan expects before the plan is
// read.
class InstallerTest : public zk::test::TempSysrootTest {
 protected:
  static constexpr std::string_view kInfPath = "C:\\Setup\\install.INF";

  // Japanese code page 932 is the default; a test can call UseCodePage again to switch.
  void SetUp() override { UseCodePage(932); }

  // Sets the code page for both the sysroot and the plan, then writes the folders the plan derives
  // its defaults from: program files, and per-user and common Programs and Start Menu.
  void UseCodePage(unsigned codePage) {
    sysroot::SetAnsiCodePage(codePage);
    plan_.codePage = codePage;
    SetString(HKEY_LOCAL_MACHINE, shell::kCurrentVersionKey, u"ProgramFilesDir",
              u"C:\\Program Files");
    SetString(HKEY_CURRENT_USER, shell::kShellFoldersKey, u"Programs", u"C:\\Users\\u\\Start Menu\\Programs");
    SetString(HKEY_CURRENT_USER, shell::kShellFoldersKey, u"Start Menu", u"C:\\Users\\u\\Start Menu");
    SetString(HKEY_LOCAL_MACHINE, shell::kShellFoldersKey, u"Common Programs", u"C:\\All\\Start Menu\\Programs");
    SetString(HKEY_LOCAL_MACHINE, shell::kShellFoldersKey, u"Common Start Menu", u"C:\\All\\Start Menu");
    // SM_AccessoriesName is removed so that the plan never sees it; DeleteValue does nothing when
    // the key can't be opened.
    DeleteValue(HKEY_LOCAL_MACHINE, shell::kCurrentVersionKey, u"SM_AccessoriesName");
  }

  // Bytes as given, in a Windows path of the sysroot.
  static void WriteFile(std::u16string_view windowsPath, std::string_view bytes) {
    const auto host = sysroot::HostPath(windowsPath);
    // ASSERT in a void helper only returns from the helper; the test still goes on unless it
    // checks HasFatalFailure.
    ASSERT_TRUE(host);
    // Missing parent folders are created so any Windows path can be written directly.
    std::filesystem::create_directories(host->parent_path());
    // Binary mode writes the bytes as given, with no newline translation, so ANSI text stays
    // exact.
    std::ofstream(*host, std::ios::binary) << bytes;
  }

  // The information file at kInfPath, its lines joined.
  void WriteInf(std::string_view text) {
    // The host path must match kInfPath, which the plan is pointed at next; the file name is kept
    // apart for lookups relative to the setup folder.
    WriteFile(u"C:\\Setup\\install.INF", text);
    plan_.infPath = std::string(kInfPath);
    plan_.infFileName = "install.INF";
  }

  static void SetString(HKEY root, std::u16string_view key, std::u16string_view name, std::u16string_view value,
                        DWORD type = REG_SZ) {
    registry::RegKey handle;
    // Create opens or makes the key, and returns 0 on success.
    ASSERT_EQ(handle.Create(root, key, KEY_ALL_ACCESS), 0);
    ASSERT_EQ(registry::SetString(handle.Get(), name, value, type), 0);
  }

  static void DeleteValue(HKEY root, std::u16string_view key, std::u16string_view name) {
    registry::RegKey handle;
    // A missing key is not an error: there is then no value to delete.
    if (handle.Open(root, key, KEY_ALL_ACCESS) == 0) RegDeleteValueW(handle.Get(), std::u16string(name).c_str());
  }

  // An uninstall entry as the copy sequence writes it.
  static void WriteUninstallEntry(std::u16string_view key, std::u16string_view displayName,
                                  std::u16string_view command = {}, std::u16string_view menuDir = {}) {
    const std::u16string path = std::u16string(kUninstall) + u"\\" + std::u16string(key);
    SetString(HKEY_LOCAL_MACHINE, path, u"DisplayName", displayName);
    // UninstallString and MenuDir are written only when given, so an entry can carry just a
    // DisplayName.
    if (!command.empty()) SetString(HKEY_LOCAL_MACHINE, path, u"UninstallString", command);
    if (!menuDir.empty()) SetString(HKEY_LOCAL_MACHINE, path, u"MenuDir", menuDir);
  }

  static constexpr std::u16string_view kUninstall = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

  // The plan that the tests fill from the registry and the information file; UseCodePage sets its
  // code page.
  InstallPlan plan_;
};

}  // namespace zk::installer::test
