/*
 * Checks how the loader turns Win32 library names into modules, using helpers from the LoaderTest
 * fixture. BuiltLibrary and IsLoaded name the built ZKTESTLIB file and report whether it is
 * mapped. Install places a library file under a sysroot folder. EntryCalls lists the entry
 * function calls the library recorded. Names without a folder resolve to the library folder, which
 * is reported as the system folder, and full paths resolve inside the sysroot. Any name that
 * points elsewhere fails with ERROR_MOD_NOT_FOUND and never runs an entry function.
 */
#include "platform/loader/loader.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/loader/loader_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace zk::loader::testing {
namespace {

using NamesTest = LoaderTest;

// A sysroot folder deep under the system folder, used where a test needs a full path other than
// the library folder.
constexpr std::u16string_view kDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

TEST_F(NamesTest, EverySpellingOfALibraryIsOneModule) {
  // Case, extension and the system-folder prefix, with either slash, all name one file. So each
  // load must return the first load's handle and count a reference instead of mapping the file
  // again.
  const std::vector<std::u16string> names = {
      u"ZKTESTLIB",        u"zktestlib.dll",
      u"ZKTESTLIB.DLL",    u"ZkTestLib.Dll",
      // The system folder stands for the library folder.
      u"C:\\Windows\\System32\\ZKTESTLIB.DLL", u"c:/windows/system32/zktestlib",
  };
  std::vector<HMODULE> handles;
  for (const auto& name : names) {
    SCOPED_TRACE(text::Narrow(name));
    handles.push_back(LoadLibraryW(name.c_str()));
    ASSERT_NE(handles.back(), nullptr) << GetLastError();
    // Comparing with front() after each push checks every later spelling against the first load.
    EXPECT_EQ(handles.back(), handles.front());
    EXPECT_EQ(GetModuleHandleW(name.c_str()), handles.front());
  }
  // Six loads and one attach: the entry function runs only when the module is first mapped.
  EXPECT_EQ(EntryCalls().size(), 1u);
  // There is one FreeLibrary per successful LoadLibraryW. Only after the last release does the
  // module leave memory, which the final check confirms.
  for (const HMODULE handle : handles) {
    EXPECT_TRUE(FreeLibrary(handle));
  }
  EXPECT_FALSE(IsLoaded(BuiltLibrary("ZKTESTLIB")));
}

TEST_F(NamesTest, NamesOfNoLibraryAreNotFound) {
  // These names reach no file: unknown names, the host spelling of the built file, other
  // extensions, trailing dots or separators, a drive-relative path, a stream suffix and an absent
  // folder.
  const std::vector<std::u16string> names = {
      u"NOSUCHLIB",          u"NOSUCHLIB.DLL",
      u"ZKTESTLIB.so",       u"libZKTESTLIB.so",    u"libZKTESTLIB",
      u"ZKTESTLIB.EXE",      u"ZKTESTLIB.",         u"ZKTESTLIB.DLL.",
      u".DLL",               u"ZKTESTLIB\\",        u"ZKTESTLIB.DLL\\",
      u"C:ZKTESTLIB.DLL",    u"ZKTESTLIB.DLL:x",    u"C:\\NoSuchFolder\\ZKTESTLIB.DLL",
  };
  for (const auto& name : names) {
    SCOPED_TRACE(text::Narrow(name));
    // Clearing the last error first proves that the failing call set it, not an earlier step.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadLibraryW(name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  // No failed name may get as far as running an entry function.
  EXPECT_TRUE(EntryCalls().empty());
}

TEST_F(NamesTest, NullOrEmptyNameIsInvalid) {
  // The cast gives both elements the same pointer type, so the initializer list deduces a single
  // element type.
  for (const WCHAR* name : {static_cast<const WCHAR*>(nullptr), u""}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadLibraryW(name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleHandleW(name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// A copy of the library waits outside the library folder and the sysroot;
// no relative or host-form name may reach it.
TEST_F(NamesTest, NamesWithAFolderCannotLeaveTheLibraryFolder) {
  // The copy carries the host name libZKTESTLIB.so, the file that ZKTESTLIB.DLL maps to in a
  // folder. So any name that escaped the library folder could find it here.
  const auto outside = temp_ / "outside";
  std::filesystem::create_directories(outside);
  std::filesystem::copy_file(BuiltLibrary("ZKTESTLIB"), outside / "libZKTESTLIB.so");

  // Relative paths from the library folder and from the current folder both climb out with ..
  // parts. Each is tried with forward slashes and with backslashes.
  const auto fromLibraries = std::filesystem::relative(outside, sysroot::LibraryDirectory());
  const auto fromCurrent = std::filesystem::relative(outside, std::filesystem::current_path());
  auto backslashed = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  };
  const std::vector<std::string> names = {
      (fromLibraries / "ZKTESTLIB.DLL").string(),
      backslashed((fromLibraries / "ZKTESTLIB.DLL").string()),
      (fromCurrent / "ZKTESTLIB").string(),
      backslashed((fromCurrent / "ZKTESTLIB").string()),
      (outside / "ZKTESTLIB.DLL").string(),
      backslashed((outside / "ZKTESTLIB.DLL").string()),
      "\\\\localhost\\share\\ZKTESTLIB.DLL",
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadLibraryW(text::Widen(name).c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  // Besides each name failing, the outside copy must never have been mapped at all.
  EXPECT_FALSE(IsLoaded(outside / "libZKTESTLIB.so"));
}

TEST_F(NamesTest, AFullPathLoadsTheFileInThatSysrootFolder) {
  // Cases pair an install folder with a request spelled in another case or without an extension.
  // The reported path uses the folder's own spelling plus the upper-case base name with .DLL.
  struct Case {
    std::u16string_view folder;
    std::u16string name;          // as the caller spells it
    std::u16string reportedPath;  // as GetModuleFileNameW reports it
  };
  const std::vector<Case> cases = {
      {kDriverFolder, u"c:\\WINDOWS\\system32\\SPOOL\\drivers\\x64\\3\\zktestlib.dll",
       u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZKTESTLIB.DLL"},
      {u"C:\\", u"C:\\ZKTESTLIB", u"C:\\ZKTESTLIB.DLL"},
  };
  // Holding the built library loaded shows that a sysroot file with the same base name becomes a
  // separate module, not the one already loaded.
  const ScopedModule builtOne(LoadLibraryW(u"ZKTESTLIB"));
  ASSERT_NE(builtOne.get(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(text::Narrow(c.name));
    Install(c.folder, "libZKTESTLIB.so");
    const ScopedModule module(LoadLibraryW(c.name.c_str()));
    ASSERT_NE(module.get(), nullptr) << GetLastError();
    EXPECT_NE(module.get(), builtOne.get());
    WCHAR path[260] = {};
    const DWORD length = GetModuleFileNameW(module.get(), path, 260);
    EXPECT_EQ(std::u16string_view(path, length), c.reportedPath);
    // The library logs its own file name as GetModuleFileNameW gives it, so the newest entry call
    // must be this module's attach with the same path.
    ASSERT_FALSE(EntryCalls().empty());
    EXPECT_EQ(EntryCalls().back(),
              (EntryCall{"attach", module.get(), text::Narrow(c.reportedPath)}));
  }
}

TEST_F(NamesTest, TheFileNameMatchesInAnyCaseExactSpellingFirst) {
  // The two files differ only in case. The request spells ZkTestLib, which matches the second file
  // exactly, so that file wins over the case-insensitive match.
  Install(kDriverFolder, "LIBzktestlib.SO");
  Install(kDriverFolder, "libZkTestLib.so");
  const std::u16string name = std::u16string(kDriverFolder) + u"\\ZkTestLib";
  const ScopedModule module(LoadLibraryW(name.c_str()));
  ASSERT_NE(module.get(), nullptr) << GetLastError();
  WCHAR path[260] = {};
  const DWORD length = GetModuleFileNameW(module.get(), path, 260);
  EXPECT_EQ(std::u16string_view(path, length), std::u16string(kDriverFolder) + u"\\ZkTestLib.DLL");

  // ZKTESTLIB matches neither file exactly, so the first case-insensitive match in byte order is
  // taken. 'L' sorts before 'l', so LIBzktestlib.SO wins and its spelling zktestlib appears in the
  // reported name.
  const std::u16string other = std::u16string(kDriverFolder) + u"\\ZKTESTLIB";
  const ScopedModule firstInByteOrder(LoadLibraryW(other.c_str()));
  ASSERT_NE(firstInByteOrder.get(), nullptr) << GetLastError();
  const DWORD otherLength = GetModuleFileNameW(firstInByteOrder.get(), path, 260);
  EXPECT_EQ(std::u16string_view(path, otherLength),
            std::u16string(kDriverFolder) + u"\\zktestlib.DLL");
}

// The dynamic linker keeps one instance per file, so a link to a loaded
// library must not attach it a second time.
TEST_F(NamesTest, ALinkToALoadedLibraryIsThatModule) {
  // With link set to true, the installed file is a link that reaches the same file as the built
  // library.
  Install(kDriverFolder, "libZKTESTLIB.so", /*link=*/true);
  const ScopedModule built(LoadLibraryW(u"ZKTESTLIB"));
  const std::u16string name = std::u16string(kDriverFolder) + u"\\ZKTESTLIB.DLL";
  const ScopedModule linked(LoadLibraryW(name.c_str()));
  ASSERT_NE(built.get(), nullptr);
  EXPECT_EQ(linked.get(), built.get());
  // Only the first load attaches; the second load through the link reuses the same module.
  EXPECT_EQ(EntryCalls().size(), 1u);
}

TEST_F(NamesTest, AFileThatIsNoLibraryIsBadFormat) {
  // HostPath gives the host folder behind a sysroot path. The file is written there directly, so
  // the loader finds a file whose content is not a shared object.
  const auto folder = sysroot::HostPath(u"C:\\Drivers");
  ASSERT_TRUE(folder.has_value());
  std::filesystem::create_directories(*folder);
  std::ofstream(*folder / "libZKBROKEN.so") << "MZ this is no shared object";
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadLibraryW(u"C:\\Drivers\\ZKBROKEN.DLL"), nullptr);
  // A file that exists but cannot be mapped must report its format as bad, not as missing.
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
}

}  // namespace
}  // namespace zk::loader::testing
