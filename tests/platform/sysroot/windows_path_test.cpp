/*
 * Checks the mapping between Windows paths and host paths inside a temporary sysroot. HostPath
 * resolves a drive path to the spelling on disk, ignoring case. WindowsPath turns a host path
 * under a drive folder or the library folder back into a Windows path, and gives nullopt for
 * anything else. Each test works in the fixture's sysroot_, where it creates its files.
 */
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using zk::sysroot::HostPath;
using zk::sysroot::WindowsPath;

class WindowsPathTest : public zk::test::TempSysrootTest {};

TEST_F(WindowsPathTest, RoundTripGivesTheSpellingOnDisk) {
  const fs::path folder = sysroot_.Path() / "c" / "Program Files" / "Zk Test";
  fs::create_directories(folder);
  const fs::path file = folder / "Data.BIN";
  std::ofstream(file) << "x";

  // The Windows path differs from the disk in case at every level, so this match shows that each
  // component is looked up ignoring case.
  EXPECT_EQ(HostPath(u"c:\\PROGRAM FILES\\zk test\\data.bin"), file);
  EXPECT_EQ(WindowsPath(file), u"C:\\Program Files\\Zk Test\\Data.BIN");
  EXPECT_EQ(HostPath(WindowsPath(file).value_or(u"")), file);
  // A trailing separator on the host path is dropped from the Windows form.
  EXPECT_EQ(WindowsPath(folder.string() + "/"), u"C:\\Program Files\\Zk Test");
}

TEST_F(WindowsPathTest, WellKnownFoldersExistAndRoundTrip) {
  using namespace zk::sysroot;
  for (const std::u16string& folder :
       {WindowsDirectory(), SystemDirectory(), TempDirectory(), SpoolDirectory(),
        DriverDirectory(), std::u16string(u"C:\\Program Files")}) {
    SCOPED_TRACE(zk::text::Narrow(folder));
    const auto host = HostPath(folder);
    ASSERT_TRUE(host);
    EXPECT_TRUE(fs::is_directory(*host));
    EXPECT_EQ(WindowsPath(*host), folder);
  }
  for (const char* folder : {"registry", "run", "state"}) {
    EXPECT_TRUE(fs::is_directory(sysroot_.Path() / folder)) << folder;
  }
}

TEST_F(WindowsPathTest, OnlyDriveFoldersAndTheLibraryFolderMap) {
  const fs::path& root = sysroot_.Path();
  // A bare drive folder gives "C:\" and ".." is collapsed before mapping. Nothing maps that leaves
  // the drive folder for another sysroot folder, uses a two-letter or capital folder name, names a
  // component holding ':', '\' or a byte that is not UTF-8, lies outside the sysroot or is empty.
  const std::pair<fs::path, std::optional<std::u16string>> cases[] = {
      {root / "c", u"C:\\"},
      {root / "d" / "x" / "y.txt", u"D:\\x\\y.txt"},
      {root / "c" / "Windows" / ".." / "Temp", u"C:\\Temp"},
      {root / "c" / ".." / "registry" / "HKLM.hive", std::nullopt},
      {root, std::nullopt},
      {root / "cc" / "x", std::nullopt},
      {root / "C" / "x", std::nullopt},
      {root / "c" / "a:b", std::nullopt},
      {root / "c" / "a\\b", std::nullopt},
      {root / "c" / "\xff", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [host, windows] : cases) {
    EXPECT_EQ(WindowsPath(host), windows) << host;
  }
}

TEST_F(WindowsPathTest, LibraryFolderStandsForTheSystemFolder) {
  const fs::path& libraries = zk::sysroot::LibraryDirectory();
  ASSERT_FALSE(libraries.empty());
  EXPECT_EQ(WindowsPath(libraries), u"C:\\Windows\\System32");
  // A library named lib<name>.so maps to <NAME>.DLL in System32, but an empty stem or another
  // extension does not map.
  EXPECT_EQ(WindowsPath(libraries / "libGMN09CT64.so"), u"C:\\Windows\\System32\\GMN09CT64.DLL");
  EXPECT_EQ(WindowsPath(libraries / "lib.so"), std::nullopt);
  EXPECT_EQ(WindowsPath(libraries / "notes.txt"), std::nullopt);
}

}  // namespace
