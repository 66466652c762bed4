/*
 * Checks the emulated Windows file calls on a temporary sysroot. Each test lays down host files
 * under their Windows paths, makes the calls, and then checks both the return value and
 * GetLastError. The error is read right after the call it belongs to, because any later call may
 * overwrite it. The results are also checked on the host side (bytes, attributes, exec bits,
 * FIFOs), so a call that reports success has to have done its work as well.
 */
#include "tests/platform/fileapi/fileapi_fixture.h"
#include "tests/support/fifo_reader.h"

#include <set>
#include <vector>

namespace zk::test {
namespace {

// The TRUE fail-if-exists flag refuses only when the target is there: the first call keeps "old",
// FALSE overwrites it with "new", and TRUE to a new name still succeeds.
TEST_F(FileApiTest, CopyFailIfExistsKeepsTheTarget) {
  PutFile(u"C:\\a\\src.txt", "new");
  PutFile(u"C:\\a\\dst.txt", "old");
  EXPECT_FALSE(CopyFileW(u"C:\\a\\src.txt", u"C:\\a\\dst.txt", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(FileBytes(u"C:\\a\\dst.txt"), "old");
  EXPECT_TRUE(CopyFileW(u"C:\\a\\src.txt", u"C:\\a\\dst.txt", FALSE));
  EXPECT_EQ(FileBytes(u"C:\\a\\dst.txt"), "new");
  EXPECT_TRUE(CopyFileW(u"C:\\a\\src.txt", u"C:\\a\\fresh.txt", TRUE));
  EXPECT_EQ(FileBytes(u"C:\\a\\fresh.txt"), "new");
}

TEST_F(FileApiTest, ReadOnlyFileRefusesDeletionWritingAndOverwritingUntilCleared) {
  const WCHAR* file = u"C:\\a\\locked.txt";
  PutFile(file, "keep");
  PutFile(u"C:\\a\\other.txt", "other");
  // Reading back exactly FILE_ATTRIBUTE_READONLY, and not READONLY with other bits, means the set
  // call stores the attribute as given.
  ASSERT_TRUE(SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(file), FILE_ATTRIBUTE_READONLY);

  EXPECT_FALSE(DeleteFileW(file));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CopyFileW(u"C:\\a\\other.txt", file, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  UniqueHandle writer(CreateFileW(file, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The reader shares only reading, so it is closed before deletion; a handle that does not share
  // delete would refuse the later DeleteFileW for a sharing reason rather than the attribute.
  UniqueHandle reader(CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(reader);
  reader.Reset();
  EXPECT_EQ(FileBytes(file), "keep");

  // Only after the attribute is cleared to FILE_ATTRIBUTE_NORMAL does deletion go through, so the
  // refusal above came from the attribute alone.
  ASSERT_TRUE(SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(file), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileW(file));
}

TEST_F(FileApiTest, CopyCarriesTheReadOnlyAttribute) {
  PutFile(u"C:\\a\\ro.txt", "x");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\a\\ro.txt", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CopyFileW(u"C:\\a\\ro.txt", u"C:\\a\\copy.txt", FALSE));
  EXPECT_EQ(GetFileAttributesW(u"C:\\a\\copy.txt"), FILE_ATTRIBUTE_READONLY);
}

// A program copied in the sysroot stays a program that can be started.
TEST_F(FileApiTest, CopyKeepsAProgramRunnable) {
  // The content is a shell line so the host could run it; the exec bit is set directly on the host
  // file, outside the emulated API.
  PutFile(u"C:\\a\\tool.exe", "#!/bin/sh\n");
  const auto host = zk::sysroot::HostPath(u"C:\\a\\tool.exe");
  ASSERT_TRUE(host);
  std::filesystem::permissions(*host, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  ASSERT_TRUE(CopyFileW(u"C:\\a\\tool.exe", u"C:\\b.exe", FALSE));
  const auto copy = zk::sysroot::HostPath(u"C:\\b.exe");
  ASSERT_TRUE(copy);
  EXPECT_NE(std::filesystem::status(*copy).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  // The contrast: a source without owner_exec must give a copy without it, so the copy follows the
  // source's bit rather than always setting it.
  PutFile(u"C:\\a\\plain.txt", "x");
  ASSERT_TRUE(CopyFileW(u"C:\\a\\plain.txt", u"C:\\plain.txt", FALSE));
  EXPECT_EQ(std::filesystem::status(*zk::sysroot::HostPath(u"C:\\plain.txt")).permissions() &
                std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
}

// One row of the table: a name used as the test's suffix, the path to try, and the error every
// call must report for it.
struct MissingCase {
  const char* name;
  const WCHAR* path;
  DWORD expected;
};

class MissingTable : public FileApiTest, public ::testing::WithParamInterface<MissingCase> {};

// Only C:\there exists, so C:\there\gone.txt lacks just its file (ERROR_FILE_NOT_FOUND) while
// C:\nowhere\gone.txt lacks its folder (ERROR_PATH_NOT_FOUND); all four calls must report the same
// one.
TEST_P(MissingTable, CallsTellAMissingFileFromAMissingFolder) {
  PutFile(u"C:\\there\\file.txt", "x");
  const MissingCase& c = GetParam();
  EXPECT_FALSE(DeleteFileW(c.path));
  EXPECT_EQ(GetLastError(), c.expected);
  EXPECT_EQ(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), c.expected);
  EXPECT_EQ(CreateFileW(c.path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), c.expected);
  EXPECT_FALSE(CopyFileW(c.path, u"C:\\there\\copy.txt", FALSE));
  EXPECT_EQ(GetLastError(), c.expected);
}

// The name generator turns each row's name into the test suffix, giving
// Cases/MissingTable.CallsTellAMissingFileFromAMissingFolder/File and .../Folder.
INSTANTIATE_TEST_SUITE_P(Cases, MissingTable,
                         ::testing::Values(MissingCase{"File", u"C:\\there\\gone.txt", ERROR_FILE_NOT_FOUND},
                                           MissingCase{"Folder", u"C:\\nowhere\\gone.txt", ERROR_PATH_NOT_FOUND}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FileApiTest, CreateDispositionsAndTheirLastErrors) {
  const WCHAR* file = u"C:\\a\\made.txt";
  // The folder is made through the API here, since no helper lays down a file that would create
  // it.
  ASSERT_TRUE(CreateDirectoryW(u"C:\\a", nullptr));
  UniqueHandle created(CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  ASSERT_TRUE(created);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(created.Get(), "hello", 5, &written, nullptr));
  EXPECT_EQ(written, 5u);
  char none[4];
  DWORD got = 0;
  EXPECT_FALSE(ReadFile(created.Get(), none, sizeof none, &got, nullptr));  // opened for writing only
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Closed before the next opens: it was opened with share mode 0, which would refuse them with a
  // sharing violation instead of the disposition's own result.
  created.Reset();

  EXPECT_EQ(CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  UniqueHandle opened(CreateFileW(file, GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
  ASSERT_TRUE(opened);
  // OPEN_ALWAYS succeeds on an existing file but leaves ERROR_ALREADY_EXISTS, which is how a
  // caller tells opening from creating; CREATE_ALWAYS below does the same.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(opened.Get(), &size));
  EXPECT_EQ(size.QuadPart, 5);
  char buffer[8] = {};
  DWORD read = 0;
  // An 8-byte buffer on a 5-byte file is a short read that succeeds with read = 5, not a failure.
  ASSERT_TRUE(ReadFile(opened.Get(), buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "hello");
  // SetFilePointer returns the new position, so seeking to 1 and reading 2 bytes of "hello" gives
  // "el".
  EXPECT_EQ(SetFilePointer(opened.Get(), 1, nullptr, FILE_BEGIN), 1u);
  ASSERT_TRUE(ReadFile(opened.Get(), buffer, 2, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "el");
  EXPECT_FALSE(WriteFile(opened.Get(), "x", 1, &written, nullptr));  // opened for reading only
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  opened.Reset();

  UniqueHandle truncated(CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(truncated);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  truncated.Reset();
  // CREATE_ALWAYS on an existing file truncates it to zero bytes, even though nothing was written
  // through the handle.
  EXPECT_EQ(FileBytes(file), "");
  EXPECT_EQ(CreateFileW(u"C:\\a", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// Opening a host FIFO for reading blocks until a writer appears. The calls therefore run inside
// EndsWithoutAWriter, and the test requires it to return true, so no call may open the FIFO's
// other end or wait for it.
TEST_F(FileApiTest, AFifoIsNoDiskFileAndNeverWaitsForItsOtherEnd) {
  PutFile(u"C:\\a\\src.txt", "data");
  const auto fifo = HostOf(u"C:\\a\\pipe");
  ASSERT_TRUE(MakeFifo(fifo));
  std::vector<DWORD> errors;
  ASSERT_TRUE(EndsWithoutAWriter(fifo, [&] {
    for (const DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS}) {
      const UniqueHandle file(CreateFileW(u"C:\\a\\pipe", GENERIC_READ, 0, nullptr, disposition, 0, nullptr));
      errors.push_back(file ? ERROR_SUCCESS : GetLastError());
    }
    errors.push_back(CopyFileW(u"C:\\a\\pipe", u"C:\\a\\copy.txt", FALSE) ? ERROR_SUCCESS : GetLastError());
    errors.push_back(CopyFileW(u"C:\\a\\src.txt", u"C:\\a\\pipe", FALSE) ? ERROR_SUCCESS : GetLastError());
  }));
  // There are five results: three dispositions plus copying from and to the pipe. CREATE_ALWAYS
  // must not replace the FIFO (IsFifo stays true), and the refused copy must leave no copy.txt
  // behind.
  EXPECT_EQ(errors, std::vector<DWORD>(5, ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsFifo(fifo));
  EXPECT_FALSE(FileExists(u"C:\\a\\copy.txt"));
  // No handle can hold it, so it goes like an unheld file.
  EXPECT_TRUE(EndsWithoutAWriter(fifo, [] { EXPECT_TRUE(DeleteFileW(u"C:\\a\\pipe")); }));
  EXPECT_FALSE(FileExists(u"C:\\a\\pipe"));
}

TEST_F(FileApiTest, FoldersAreRemovedOnlyWhenEmpty) {
  PutFile(u"C:\\f\\inner.txt", "x");
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\f"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\f\\inner.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(DeleteFileW(u"C:\\f"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(DeleteFileW(u"C:\\f\\inner.txt"));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\f"));
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\f"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Without MOVEFILE_REPLACE_EXISTING an existing target gives ERROR_ALREADY_EXISTS, unlike
// CopyFileW's ERROR_FILE_EXISTS. A null target without the delay flag is ERROR_INVALID_PARAMETER.
TEST_F(FileApiTest, MoveNowNeedsReplaceForAnExistingTarget) {
  PutFile(u"C:\\m\\a.txt", "a");
  PutFile(u"C:\\m\\b.txt", "b");
  EXPECT_FALSE(MoveFileExW(u"C:\\m\\a.txt", u"C:\\m\\b.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExW(u"C:\\m\\a.txt", u"C:\\m\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(FileBytes(u"C:\\m\\b.txt"), "a");
  EXPECT_FALSE(FileExists(u"C:\\m\\a.txt"));
  EXPECT_FALSE(MoveFileExW(u"C:\\m\\b.txt", nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FileApiTest, TempFileNamesAreNewFilesAndNeverCut) {
  WCHAR name[MAX_PATH];
  std::set<std::u16string> names;
  for (int i = 0; i < 3; ++i) {
    // With unique 0 the call picks the number itself and creates the file; three calls must give
    // three distinct, existing names.
    const UINT number = GetTempFileNameW(u"C:\\Windows\\Temp", u"", 0, name);
    ASSERT_NE(number, 0u);
    EXPECT_TRUE(FileExists(name));
    // 16 is the length of "C:\Windows\Temp\" (2 + 1 + 7 + 1 + 4 + 1).
    EXPECT_EQ(std::u16string_view(name).substr(0, 16), u"C:\\Windows\\Temp\\");
    EXPECT_TRUE(std::u16string_view(name).ends_with(u".TMP"));
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 3u);
  // With a nonzero unique the number is returned as given; the prefix keeps only its first three
  // characters ("ZKS") and the number is written in hex ("1A").
  EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp", u"ZKSETUP", 0x1A, name), 0x1Au);
  EXPECT_EQ(std::u16string(name), u"C:\\Windows\\Temp\\ZKS1A.TMP");
  EXPECT_EQ(GetTempFileNameW(u"C:\\missing", u"", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  // A 253-character folder path ("C:\" plus 250) must fail with ERROR_BUFFER_OVERFLOW rather than
  // give a name cut to fit.
  const std::u16string deep = u"C:\\" + std::u16string(250, u'd');
  EXPECT_EQ(GetTempFileNameW(deep.c_str(), u"", 1, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
}

// oem*.inf matches ignoring case, so OEM10.INF matches while oem1.pnf and usb.inf do not. Ordering
// by name ignoring case puts "oem10" before "oem2", since '1' < '2'.
TEST_F(FileApiTest, FindListsMatchesInNameOrderIgnoringCase) {
  PutFile(u"C:\\Windows\\Inf\\oem2.inf", "b");
  PutFile(u"C:\\Windows\\Inf\\OEM10.INF", "c");
  PutFile(u"C:\\Windows\\Inf\\oem1.pnf", "p");
  PutFile(u"C:\\Windows\\Inf\\usb.inf", "u");
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(u"C:\\Windows\\Inf\\oem*.inf", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::vector<std::u16string> found{data.cFileName};
  while (FindNextFileW(find, &data)) found.emplace_back(data.cFileName);
  // When FindNextFileW returns false, ERROR_NO_MORE_FILES tells the normal end of the listing from
  // a failure.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(find));
  EXPECT_EQ(found, (std::vector<std::u16string>{u"OEM10.INF", u"oem2.inf"}));

  // No match in an existing folder gives ERROR_FILE_NOT_FOUND; a missing folder gives
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFileW(u"C:\\Windows\\Inf\\none*.inf", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileW(u"C:\\Nowhere\\*.inf", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileApiTest, SystemFoldersFollowTheBufferRules) {
  WCHAR buffer[MAX_PATH];
  // On success the length excludes the terminator: "C:\Windows\System32" is 2 + 1 + 7 + 1 + 8 =
  // 19.
  EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), 19u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\System32");
  // "C:\Windows" is 10 characters, so a 5-unit buffer gets 10 + 1 = 11 back.
  EXPECT_EQ(GetWindowsDirectoryW(buffer, 5), 11u);  // the size needed, with the terminator
}

}  // namespace
}  // namespace zk::test
