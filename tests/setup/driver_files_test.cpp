// The wizard's file helpers over the sysroot's file calls: joining paths,
// deletion with retry and at restart, byte comparison and the removal of
// the platform's stored copies of a driver package's INF.
#include "platform/fileapi/fileapi.h"
#include "platform/fileapi/pending_operations.h"
#include "platform/sync/handle.h"
#include "platform/text/utf.h"
#include "setup/wizard/file_removal.h"
#include "setup/wizard/files_equal.h"
#include "setup/wizard/oem_inf.h"
#include "tests/setup/held_file.h"
#include "tests/support/sysroot_files.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

namespace zk::setup {
namespace {

using test::FileBytes;
using test::FileExists;
using test::PutFile;

// Each test runs in a fresh temporary sysroot set up by TempSysrootTest, so files put there do not
// carry over to the next test.
class DriverFilesTest : public test::TempSysrootTest {};

// JoinPath trims the folder's trailing backslash and the name's leading and trailing ones, so
// exactly one separator remains between them. An empty name gives the folder alone:
// "C:\\Windows\\" plus "" yields "C:\\Windows".
TEST(JoinPathTest, OneBackslashBetweenAndNoneAtTheEnd) {
  struct Case {
    std::u16string_view folder, name, joined;
  } cases[] = {
      {u"C:\\Windows\\", u"\\System32\\", u"C:\\Windows\\System32"},
      {u"C:\\Windows", u"inf", u"C:\\Windows\\inf"},
      {u"C:\\Windows\\", u"", u"C:\\Windows"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), std::u16string(c.joined));
  // An empty folder gives no result rather than the bare name; the returned value tests false.
  EXPECT_FALSE(JoinPath(u"", u"name"));
  // A path that would pass MAX_PATH is refused, not cut.
  EXPECT_FALSE(JoinPath(u"C:\\" + std::u16string(250, u'a'), u"long.name"));
  // FileNamePart keeps what follows the last backslash, or the whole string when there is none.
  EXPECT_EQ(FileNamePart(u"C:\\pkg\\usb\\ZKUSB.DLL"), u"ZKUSB.DLL");
  EXPECT_EQ(FileNamePart(u"ZKUSB.DLL"), u"ZKUSB.DLL");
}

TEST_F(DriverFilesTest, DeletesReadOnlyFilesEmptyFoldersAndWhatIsGone) {
  PutFile(u"C:\\Data\\ro.sys", "x");
  // Setting the file read-only shows that DeleteFileOrFolder deletes it anyway.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Data\\ro.sys", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(DeleteFileOrFolder(u"C:\\Data\\ro.sys"), 1);
  EXPECT_FALSE(FileExists(u"C:\\Data\\ro.sys"));
  // A path that is already gone still returns 1, so repeating the call gives the same result.
  EXPECT_EQ(DeleteFileOrFolder(u"C:\\Data\\ro.sys"), 1);
  // The folder's only file is gone, so the now empty folder is removed; a folder that still holds
  // a file returns 0 and stays.
  EXPECT_EQ(DeleteFileOrFolder(u"C:\\Data"), 1);
  EXPECT_FALSE(FileExists(u"C:\\Data"));
  PutFile(u"C:\\Full\\kept", "x");
  EXPECT_EQ(DeleteFileOrFolder(u"C:\\Full"), 0);
}

// The file is opened with no sharing, so deleting it now fails. The options decide the outcome:
// kDeleteAtRestart queues a pending delete with an empty target and returns 1 with restart set to
// 1. kReportFailure returns 0, and no options returns 1 without queuing anything.
TEST_F(DriverFilesTest, DeleteFromFolderOnAFileInUse) {
  struct Case {
    DeleteOptions options;
    int result, restart;
    bool pending;
  } cases[] = {
      {kDeleteAtRestart, 1, 1, true},
      {kReportFailure, 0, 0, false},
      {0, 1, 0, false},
  };
  for (const auto& c : cases) {
    // Pending operations are cleared each round, so the count checked below belongs to this case
    // alone.
    ASSERT_TRUE(files::ClearPendingOperations());
    PutFile(u"C:\\Windows\\System32\\Drivers\\zkusb.sys", "driver");
    UniqueHandle held(CreateFileW(u"C:\\Windows\\System32\\Drivers\\zkusb.sys", GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    // Restart starts at -1, so each check proves that DeleteFromFolder wrote it.
    int restart = -1;
    EXPECT_EQ(DeleteFromFolder(u"C:\\Windows\\System32\\Drivers\\", u"zkusb.sys", c.options, &restart), c.result);
    EXPECT_EQ(restart, c.restart);
    EXPECT_TRUE(FileExists(u"C:\\Windows\\System32\\Drivers\\zkusb.sys"));
    const auto pending = files::PendingOperations();
    EXPECT_EQ(pending.size(), c.pending ? 1u : 0u);
    if (c.pending && !pending.empty()) {
      EXPECT_EQ(pending[0].source, u"C:\\Windows\\System32\\Drivers\\zkusb.sys");
      EXPECT_TRUE(pending[0].target.empty());
    }
  }
  int restart = -1;
  // An empty folder counts as nothing to delete: it returns success with no restart, even under
  // kReportFailure.
  EXPECT_EQ(DeleteFromFolder(u"", u"x", kReportFailure, &restart), 1);
  EXPECT_EQ(restart, 0);
}

// ReplaceAtRestart copies the new file into the target's own folder and queues a replacing rename
// onto the target. Until the queue is applied, the target keeps its old bytes.
TEST_F(DriverFilesTest, ReplacementAtRestartIsStagedInTheTargetsFolder) {
  PutFile(u"C:\\Windows\\System32\\TKW10PM_SV64.EXE", "old program");
  PutFile(u"C:\\pkg\\TKW10PM_SV64.EXE", "new program");
  ASSERT_EQ(ReplaceAtRestart(u"C:\\Windows\\System32\\TKW10PM_SV64.EXE", u"C:\\pkg\\TKW10PM_SV64.EXE"), 1);
  const auto pending = files::PendingOperations();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].target, u"C:\\Windows\\System32\\TKW10PM_SV64.EXE");
  EXPECT_TRUE(pending[0].replaceExisting);
  EXPECT_TRUE(pending[0].source.starts_with(u"C:\\Windows\\System32\\")) << text::Narrow(pending[0].source);
  EXPECT_EQ(FileBytes(pending[0].source), "new program");
  EXPECT_EQ(FileBytes(u"C:\\Windows\\System32\\TKW10PM_SV64.EXE"), "old program");
  // Applying the queue carries out its one rename, so the staged copy disappears and the target
  // now holds the new bytes.
  EXPECT_EQ(files::ApplyPendingOperations(), 1u);
  EXPECT_EQ(FileBytes(u"C:\\Windows\\System32\\TKW10PM_SV64.EXE"), "new program");
  EXPECT_FALSE(FileExists(pending[0].source));

  // A source that cannot be copied leaves nothing staged behind.
  EXPECT_EQ(ReplaceAtRestart(u"C:\\Windows\\System32\\TKW10PM_SV64.EXE", u"C:\\pkg\\missing.exe"), 0);
  EXPECT_TRUE(files::PendingOperations().empty());
  // The failed copy must leave no .TMP staging file in the target's folder, so the search must
  // find nothing.
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(u"C:\\Windows\\System32\\*.TMP", &data);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  // Called with an empty path, ReplaceAtRestart reports 1.
  EXPECT_EQ(ReplaceAtRestart(u""), 1);
}

TEST_F(DriverFilesTest, FilesEqualComparesEveryByte) {
  // The size, 12305 bytes, is not a multiple of 4096, so the cases cover a difference at the very
  // end, one at offset 10, and one extra trailing byte.
  const std::string big(3 * 4096 + 17, 'z');
  PutFile(u"C:\\a.bin", big);
  PutFile(u"C:\\b.bin", big);
  EXPECT_EQ(FilesEqual(u"C:\\a.bin", u"C:\\b.bin"), 1);
  std::string lastDiffers = big;
  lastDiffers.back() = 'y';
  PutFile(u"C:\\b.bin", lastDiffers);
  EXPECT_EQ(FilesEqual(u"C:\\a.bin", u"C:\\b.bin"), 0);
  std::string firstChunkDiffers = big;
  firstChunkDiffers[10] = 'y';
  PutFile(u"C:\\b.bin", firstChunkDiffers);
  EXPECT_EQ(FilesEqual(u"C:\\a.bin", u"C:\\b.bin"), 0);
  PutFile(u"C:\\b.bin", big + "z");
  EXPECT_EQ(FilesEqual(u"C:\\a.bin", u"C:\\b.bin"), 0);
  // Two empty files compare equal, while a missing file or an empty path compares unequal.
  PutFile(u"C:\\e1", "");
  PutFile(u"C:\\e2", "");
  EXPECT_EQ(FilesEqual(u"C:\\e1", u"C:\\e2"), 1);
  EXPECT_EQ(FilesEqual(u"C:\\a.bin", u"C:\\missing"), 0);
  EXPECT_EQ(FilesEqual(u"", u"C:\\a.bin"), 0);
}

// While another process holds b.bin open sharing only reads, FilesEqual returns 0 for identical
// contents. Once the holder is released, the same files compare 1.
TEST_F(DriverFilesTest, AFileAnotherProgramHoldsOpenIsNotEqual) {
  PutFile(u"C:\\a.bin", "same");
  PutFile(u"C:\\b.bin", "same");
  testing::HeldFile held("C:\\b.bin", "r", "r");
  ASSERT_TRUE(held.Held());
  EXPECT_EQ(FilesEqual(u"C:\\a.bin", u"C:\\b.bin"), 0);
  ASSERT_TRUE(held.Release());
  EXPECT_EQ(FilesEqual(u"C:\\a.bin", u"C:\\b.bin"), 1);
}

// Two stored copies of the package INF and one of another package.
class OemInfTest : public DriverFilesTest {
 protected:
  // oem3 and oem7 hold the package INF's exact bytes, each with a .pnf beside it. oem4 differs and
  // must survive every removal.
  void SetUp() override {
    DriverFilesTest::SetUp();
    PutFile(u"C:\\pkg\\usb\\zk710usb.inf", kPackage);
    for (const auto* name : {u"oem3", u"oem7"}) {
      PutFile(u"C:\\Windows\\Inf\\" + std::u16string(name) + u".inf", kPackage);
      PutFile(u"C:\\Windows\\Inf\\" + std::u16string(name) + u".pnf", "compiled");
    }
    PutFile(u"C:\\Windows\\Inf\\oem4.inf", "[Version]\r\nClass=Other\r\n");
    PutFile(u"C:\\Windows\\Inf\\oem4.pnf", "compiled");
  }
  // Each matching .inf must be removed together with its .pnf.
  static void ExpectOnlyTheOtherPackageLeft() {
    for (const auto* name : {u"oem3.inf", u"oem3.pnf", u"oem7.inf", u"oem7.pnf"}) {
      EXPECT_FALSE(FileExists(u"C:\\Windows\\Inf\\" + std::u16string(name))) << text::Narrow(name);
    }
    EXPECT_TRUE(FileExists(u"C:\\Windows\\Inf\\oem4.inf"));
    EXPECT_TRUE(FileExists(u"C:\\Windows\\Inf\\oem4.pnf"));
  }
  static constexpr char kPackage[] = "[Version]\r\nClass=USB\r\nProvider=ZK\r\n";
};

TEST_F(OemInfTest, RemovesEqualCopiesThroughTheSetupApiLibrary) {
  // Uninstalling oem4 through the library first shows the library loads and works. Its two files
  // are then put back to restore the fixture's layout.
  ASSERT_EQ(UninstallOemInf(u"oem4.inf", 0, nullptr), 1);  // the library is there and does the work
  PutFile(u"C:\\Windows\\Inf\\oem4.inf", "[Version]\r\nClass=Other\r\n");
  PutFile(u"C:\\Windows\\Inf\\oem4.pnf", "compiled");
  EXPECT_EQ(RemoveOemInfCopies(u"C:\\pkg\\usb\\zk710usb.inf"), 1);
  ExpectOnlyTheOtherPackageLeft();
  // Nothing left to match.
  EXPECT_EQ(RemoveMatchingOemInfs(u"C:\\pkg\\usb\\zk710usb.inf", u"C:\\Windows\\Inf", u"oem9*.inf"), 0);
}

// Naming a library that cannot be loaded makes UninstallOemInf return 0. RemoveOemInfCopies then
// deletes the copies itself, including the one marked read-only.
TEST_F(OemInfTest, WithoutTheSetupApiLibraryDeletesTheCopiesDirectly) {
  constexpr std::u16string_view kMissing = u"nosetupapi.dll";
  EXPECT_EQ(UninstallOemInf(u"oem3.inf", 1, nullptr, kMissing), 0);
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Windows\\Inf\\oem7.inf", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(RemoveOemInfCopies(u"C:\\pkg\\usb\\zk710usb.inf", kMissing), 1);
  ExpectOnlyTheOtherPackageLeft();
}

// A package INF that does not exist matches nothing, so the call returns 0 and the stored copies
// stay.
TEST_F(OemInfTest, AMissingPackageInfRemovesNothing) {
  EXPECT_EQ(RemoveOemInfCopies(u"C:\\pkg\\usb\\none.inf"), 0);
  EXPECT_TRUE(FileExists(u"C:\\Windows\\Inf\\oem3.inf"));
}

}  // namespace
}  // namespace zk::setup
