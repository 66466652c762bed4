/*
 * Checks HostPath, which maps a drive-letter Windows path to a host path under the sysroot, in a
 * folder named by the lower-case drive letter. Each component that exists is matched without
 * regard to case and takes its on-disk spelling, while missing components keep the spelling given.
 * A missing X.DLL maps to an existing libX.so. ".." stops at the drive folder, malformed paths are
 * refused, and so are symbolic links that lead out of the sysroot.
 */
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using zk::sysroot::HostPath;

// Compares paths component by component: true when every component of `folder` starts `path`, so
// root/c/x is within root/c while root/cx is not.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
         folder.end();
}

class HostPathTest : public zk::test::TempSysrootTest {
 protected:
  fs::path Drive(char letter = 'c') const { return sysroot_.Path() / std::string(1, letter); }
};

TEST_F(HostPathTest, AnySpellingNamesTheSameExistingFile) {
  // Windows and System32 exist in the layout and take their on-disk spelling; the missing X.DLL
  // keeps the spelling given.
  const auto created = HostPath(u"C:\\Windows\\System32\\X.DLL");
  ASSERT_TRUE(created);
  EXPECT_EQ(*created, Drive() / "Windows" / "System32" / "X.DLL");
  std::ofstream(*created) << "x";

  for (const std::u16string_view spelling :
       {u"c:\\windows\\system32\\x.dll", u"C:/WINDOWS/system32/X.dll",
        u"c:\\Windows\\.\\System32\\..\\SYSTEM32\\\\x.Dll"}) {
    EXPECT_EQ(HostPath(spelling), created) << zk::text::Narrow(spelling);
  }
}

// A library is the host file the loader loads: <NAME>.DLL names
// lib<NAME>.so when no file has the Windows name itself.
TEST_F(HostPathTest, ALibraryNameNamesItsHostFile) {
  const fs::path folder = Drive() / "Windows" / "System32" / "drivers";
  fs::create_directories(folder);
  std::ofstream(folder / "libTKW08UD64.so") << "driver";
  // No file has the Windows name, so both spellings find libTKW08UD64.so.
  EXPECT_EQ(HostPath(u"C:\\Windows\\System32\\drivers\\TKW08UD64.DLL"), folder / "libTKW08UD64.so");
  EXPECT_EQ(HostPath(u"c:\\windows\\system32\\DRIVERS\\tkw08ud64.dll"), folder / "libTKW08UD64.so");
  // Not a library, not the last component, or the Windows name there.
  EXPECT_EQ(HostPath(u"C:\\Windows\\System32\\drivers\\TKW08UD64.SYS"), folder / "TKW08UD64.SYS");
  EXPECT_EQ(HostPath(u"C:\\Windows\\System32\\drivers\\TKW08UD64.DLL\\x"), folder / "TKW08UD64.DLL" / "x");
  std::ofstream(folder / "TKW08UD64.DLL") << "windows";
  // Now that a file has the Windows name itself, that file is preferred over the library.
  EXPECT_EQ(HostPath(u"C:\\Windows\\System32\\drivers\\TKW08UD64.DLL"), folder / "TKW08UD64.DLL");
}

TEST_F(HostPathTest, ExactSpellingWinsThenFirstInByteOrder) {
  fs::create_directory(Drive() / "data");
  fs::create_directory(Drive() / "Data");
  // When both folders exist, an exact spelling picks its own folder.
  EXPECT_EQ(HostPath(u"C:\\data"), Drive() / "data");
  EXPECT_EQ(HostPath(u"C:\\Data"), Drive() / "Data");
  EXPECT_EQ(HostPath(u"C:\\DATA"), Drive() / "Data");  // "Data" < "data"
}

TEST_F(HostPathTest, MissingComponentsKeepTheirSpelling) {
  EXPECT_EQ(HostPath(u"c:\\windows\\NewFolder\\sub\\File.TXT"),
            Drive() / "Windows" / "NewFolder" / "sub" / "File.TXT");
}

struct MappedCase {
  std::u16string path;
  std::optional<std::string> expected;  // relative to the sysroot
};

TEST_F(HostPathTest, DotsNeverLeaveTheDriveAndBadFormsAreRefused) {
  // Each row gives a Windows path and the path expected relative to the sysroot, or nullopt for a
  // refusal; "C:\\..\\..\\etc\\passwd" stops at the drive and gives c/etc/passwd, and
  // d:\\Data\\..\\..\\c stays inside d.
  const MappedCase cases[] = {
      {u"C:\\..\\..\\etc\\passwd", "c/etc/passwd"},
      {u"C:\\Windows\\..\\..\\..\\x", "c/x"},
      {u"c:/windows/./system32/../temp", "c/Windows/Temp"},
      {u"C:\\\\Windows//\\System32\\", "c/Windows/System32"},
      {u"C:\\", "c"},
      {u"C:\\..", "c"},
      {u"C:/../registry/HKLM.hive", "c/registry/HKLM.hive"},
      {u"d:\\Data\\..\\..\\c\\Windows", "d/c/Windows"},
      {u"z:\\x", "z/x"},
      {u"", std::nullopt},
      {u"C:", std::nullopt},
      {u"C:Windows", std::nullopt},
      {u"Windows\\System32", std::nullopt},
      {u"\\Windows", std::nullopt},
      {u"/etc/passwd", std::nullopt},
      {u"\\\\server\\share\\x", std::nullopt},
      {u"//server/share/x", std::nullopt},
      {u"\\\\?\\C:\\Windows", std::nullopt},
      {u"\\\\.\\COM1", std::nullopt},
      {u"1:\\x", std::nullopt},
      {u"\u00e9:\\x", std::nullopt},
      {u"C:\\file.txt:stream", std::nullopt},
      {u"C:\\a*b", std::nullopt},
      {std::u16string(u"C:\\a\0b", 6), std::nullopt},
      {std::u16string(u"C:\\a") + char16_t(0xD800), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(zk::text::Narrow(c.path));
    const auto mapped = HostPath(c.path);
    if (!c.expected) {
      EXPECT_FALSE(mapped);
      continue;
    }
    ASSERT_TRUE(mapped);
    // The expected path is normalised before comparison, and the mapped path must lie inside the
    // folder of the lower-cased drive letter.
    EXPECT_EQ(*mapped, (sysroot_.Path() / *c.expected).lexically_normal());
    EXPECT_TRUE(IsWithin(*mapped, Drive(static_cast<char>(std::tolower(c.path[0])))));
  }
}

// A folder beside the sysroot, so links can point out of it.
class Outside {
 public:
  // The folder sits next to the sysroot, named with a "-outside" suffix; the destructor removes it
  // and ignores any error.
  explicit Outside(const fs::path& root) : path_(root.string() + "-outside") {
    fs::create_directories(path_ / "secret");
  }
  ~Outside() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

TEST_F(HostPathTest, LinksOutOfTheSysrootAreRefused) {
  const Outside outside(sysroot_.Path());
  const fs::path drive = Drive();
  // Links that lead out: directly, by relative "..", through a chain of links, dangling, looping,
  // from deep inside, and from a drive folder itself (e); "inside" and "otherdrive" point to
  // places within the sysroot.
  fs::create_directory_symlink(outside.Path(), drive / "Escape");
  fs::create_directory_symlink("../..", drive / "up");
  fs::create_directory_symlink(outside.Path(), drive / "hop");
  fs::create_directory_symlink("hop", drive / "chain");
  fs::create_symlink(outside.Path() / "secret" / "new.txt", drive / "dangling");
  fs::create_symlink("loop", drive / "loop");
  fs::create_directory_symlink("../../../..", drive / "Windows" / "System32" / "deep");
  fs::create_directory_symlink(outside.Path(), sysroot_.Path() / "e");
  fs::create_directory_symlink("Windows", drive / "inside");
  fs::create_directory_symlink("../d", drive / "otherdrive");
  fs::create_directories(sysroot_.Path() / "d" / "Shared");

  const MappedCase cases[] = {
      {u"C:\\Escape\\secret", std::nullopt},
      {u"C:\\escape", std::nullopt},
      {u"C:\\up\\x", std::nullopt},
      {u"C:\\chain\\secret\\x", std::nullopt},
      {u"C:\\dangling", std::nullopt},
      {u"C:\\loop\\x", std::nullopt},
      {u"C:\\Windows\\System32\\deep\\etc", std::nullopt},
      {u"E:\\secret", std::nullopt},
      {u"C:\\escape\\..\\Windows", "c/Windows"},  // ".." before any lookup
      {u"C:\\INSIDE\\system32", "c/inside/System32"},
      {u"C:\\otherdrive\\shared", "c/otherdrive/Shared"},
  };
  // The root is canonicalised so that links in the sysroot path itself do not upset the
  // containment check.
  const fs::path realRoot = fs::canonical(sysroot_.Path());
  for (const auto& c : cases) {
    SCOPED_TRACE(zk::text::Narrow(c.path));
    const auto mapped = HostPath(c.path);
    if (!c.expected) {
      EXPECT_FALSE(mapped) << mapped.value_or("");
      continue;
    }
    ASSERT_TRUE(mapped);
    // An allowed link keeps its own name in the mapped path; the target is only checked.
    EXPECT_EQ(*mapped, sysroot_.Path() / *c.expected);
    // The link is resolved here to confirm that its target lies inside the real root.
    EXPECT_TRUE(IsWithin(fs::weakly_canonical(*mapped), realRoot));
  }
}

}  // namespace
