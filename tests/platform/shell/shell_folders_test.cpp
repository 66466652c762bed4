#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/shell/shell_folders.h"
#include "platform/sysroot/sysroot.h"
#include "platform/system/identity.h"
#include "platform/win32/errors.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace zk::test {
namespace {

std::u16string Folder(int csidl) {
  WCHAR path[260];
  EXPECT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK) << csidl;
  return path;
}

bool HostFolderExists(const std::u16string& path) {
  return std::filesystem::is_directory(sysroot::HostPath(path).value());
}

struct FolderCase {
  int csidl;
  const char16_t* path;  // "<profile>" stands for C:\Users\<user>
};

class ShellFolderTable : public TempSysrootTest, public ::testing::WithParamInterface<FolderCase> {};

// "<profile>" is replaced by the user's folder, e.g. "<profile>\Desktop" becomes
// C:\Users\<name>\Desktop. Both calls must give that path, and with FALSE the folder must already
// exist, not be created.
TEST_P(ShellFolderTable, FolderIsTheSysrootsAndExists) {
  std::u16string expected = GetParam().path;
  const std::u16string marker = u"<profile>";
  if (expected.starts_with(marker)) expected.replace(0, marker.size(), u"C:\\Users\\" + system::UserName());
  const std::u16string path = Folder(GetParam().csidl);
  EXPECT_EQ(path, expected);
  EXPECT_TRUE(HostFolderExists(path));
  WCHAR special[260];
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, special, GetParam().csidl, FALSE));
  EXPECT_EQ(std::u16string(special), expected);
}

// Each case is named after its CSIDL number, so a failing case can be identified.
INSTANTIATE_TEST_SUITE_P(
    Setup, ShellFolderTable,
    ::testing::Values(FolderCase{CSIDL_DESKTOPDIRECTORY, u"<profile>\\Desktop"},
                      FolderCase{CSIDL_PERSONAL, u"<profile>\\Documents"},
                      FolderCase{CSIDL_PROGRAMS, u"<profile>\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
                      FolderCase{CSIDL_STARTUP,
                                 u"<profile>\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
                      FolderCase{CSIDL_COMMON_STARTMENU, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
                      FolderCase{CSIDL_COMMON_STARTUP, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
                      FolderCase{CSIDL_COMMON_DESKTOPDIRECTORY, u"C:\\Users\\Public\\Desktop"},
                      FolderCase{CSIDL_WINDOWS, u"C:\\Windows"},
                      FolderCase{CSIDL_SYSTEM, u"C:\\Windows\\System32"},
                      FolderCase{CSIDL_PROGRAM_FILES, u"C:\\Program Files"}),
    [](const auto& param) { return "Csidl" + std::to_string(param.param.csidl); });

class ShellFoldersTest : public TempSysrootTest {};

TEST_F(ShellFoldersTest, RegistryShellFoldersAgreeWithTheShell) {
  Folder(CSIDL_WINDOWS);  // any call publishes them
  // Per-user values are read from HKEY_CURRENT_USER and common ones from HKEY_LOCAL_MACHINE; each
  // must equal the path the shell returns for its CSIDL.
  registry::RegKey user, machine, currentVersion;
  ASSERT_EQ(user.Open(HKEY_CURRENT_USER, shell::kShellFoldersKey), ERROR_SUCCESS);
  ASSERT_EQ(machine.Open(HKEY_LOCAL_MACHINE, shell::kShellFoldersKey), ERROR_SUCCESS);
  const std::pair<const char16_t*, int> userValues[] = {
      {u"Desktop", CSIDL_DESKTOP}, {u"Programs", CSIDL_PROGRAMS}, {u"Start Menu", CSIDL_STARTMENU},
      {u"Startup", CSIDL_STARTUP}, {u"Personal", CSIDL_PERSONAL}};
  for (const auto& [name, csidl] : userValues) {
    std::u16string value;
    EXPECT_EQ(registry::GetString(user.Get(), name, value), ERROR_SUCCESS);
    EXPECT_EQ(value, Folder(csidl));
  }
  const std::pair<const char16_t*, int> machineValues[] = {{u"Common Programs", CSIDL_COMMON_PROGRAMS},
                                                           {u"Common Start Menu", CSIDL_COMMON_STARTMENU},
                                                           {u"Common Desktop", CSIDL_COMMON_DESKTOPDIRECTORY},
                                                           {u"Common Startup", CSIDL_COMMON_STARTUP}};
  for (const auto& [name, csidl] : machineValues) {
    std::u16string value;
    EXPECT_EQ(registry::GetString(machine.Get(), name, value), ERROR_SUCCESS);
    EXPECT_EQ(value, Folder(csidl));
  }
  // Program Files is published separately, under the CurrentVersion key.
  ASSERT_EQ(currentVersion.Open(HKEY_LOCAL_MACHINE, shell::kCurrentVersionKey), ERROR_SUCCESS);
  std::u16string programFiles;
  EXPECT_EQ(registry::GetString(currentVersion.Get(), u"ProgramFilesDir", programFiles), ERROR_SUCCESS);
  EXPECT_EQ(programFiles, u"C:\\Program Files");
}

// With the desktop folder removed, both calls fail unless asked to create it; with TRUE it is made
// again at the same path.
TEST_F(ShellFoldersTest, MissingFolderFailsUnlessAskedToCreateIt) {
  const std::u16string desktop = Folder(CSIDL_DESKTOPDIRECTORY);
  std::filesystem::remove(sysroot::HostPath(desktop).value());
  WCHAR path[260];
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path), E_FAIL);
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, TRUE));
  EXPECT_EQ(std::u16string(path), desktop);
  EXPECT_TRUE(HostFolderExists(desktop));
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0003 /* control panel: no folder */, nullptr, 0, path), E_INVALIDARG);
  // A null output buffer is refused with E_INVALIDARG before any lookup.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST_F(ShellFoldersTest, EachUserHasAPrivateProfileAndANameAnotherUserTookIsPassedOver) {
  const std::filesystem::path users = sysroot::HostPath(u"C:\\Users").value();
  struct stat info {};
  ASSERT_EQ(::stat(users.c_str(), &info), 0);
  // 01777: anyone may make a folder there, and the sticky bit lets only a folder's owner remove or
  // rename it.
  EXPECT_EQ(info.st_mode & 07777, 01777u);  // every user makes its own profile there
  // Giving a folder to another owner needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
  // Another user made a folder of this user's name first.
  const std::filesystem::path squatted = users / std::filesystem::path(system::UserName());
  std::filesystem::create_directory(squatted);
  // Hands the folder to a uid other than the test's own, which is root here.
  ASSERT_EQ(::chown(squatted.c_str(), 64036, 64036), 0);
  // The plain name is taken, so the profile gets ".1" appended.
  const std::u16string profile = u"C:\\Users\\" + system::UserName() + u".1";
  EXPECT_EQ(shell::UserProfileFolder(), profile);
  EXPECT_EQ(Folder(CSIDL_PERSONAL | CSIDL_FLAG_CREATE), profile + u"\\Documents");
  ASSERT_EQ(::stat(sysroot::HostPath(profile).value().c_str(), &info), 0);
  // The new profile is 0700 and owned by the effective user, so no other user can enter it.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());
}

}  // namespace
}  // namespace zk::test
