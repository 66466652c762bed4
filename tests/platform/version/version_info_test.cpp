/*
 * Tests the version-information calls against files installed in a temporary sysroot.
 * GetFileVersionInfoSizeW reports the size of the block and GetFileVersionInfoW fills a buffer the
 * caller gives it. VerQueryValueW then reads the fixed record and the string values out of that
 * block. The fixture helpers install a host file at a Windows path, fetch its block and pull
 * values from it. Failing calls are checked through GetLastError.
 */
#include "platform/sysroot/sysroot.h"
#include "platform/version/version_info.h"
#include "platform/version/version_record.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zk::test {
namespace {

// ParseVersion is constexpr, so these checks run at compile time. A missing trailing part becomes
// 0 and each part must fit in 16 bits. Empty parts, more than four parts or an empty string give
// nullopt.
static_assert(version::ParseVersion("1.23.81") == std::array<std::uint16_t, 4>{1, 23, 81, 0});
static_assert(version::ParseVersion("65535.0.0.1").has_value());
static_assert(!version::ParseVersion("65536.0.0.0").has_value());
static_assert(!version::ParseVersion("1..2").has_value());
static_assert(!version::ParseVersion("1.2.3.4.5").has_value());
static_assert(!version::ParseVersion("").has_value());

class VersionInfoTest : public TempSysrootTest {
 protected:
  // A copy of a host file at a Windows path of the sysroot.
  static void Install(const std::filesystem::path& from, const std::u16string& to) {
    // value() throws if the Windows path does not map into the sysroot, which ends the test at
    // once.
    const auto host = sysroot::HostPath(to).value();
    std::filesystem::create_directories(host.parent_path());
    std::filesystem::copy_file(from, host, std::filesystem::copy_options::overwrite_existing);
  }

  static std::optional<std::vector<BYTE>> Block(const std::u16string& path) {
    // handle starts nonzero so the check after the call shows that the call set it to 0.
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    // A size of 0 means the file has no block, and the caller reads the reason from GetLastError.
    if (size == 0) return std::nullopt;
    std::vector<BYTE> block(size);
    EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    return block;
  }

  static std::u16string Text(std::vector<BYTE>& block, const std::u16string& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::u16string query = u"\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length)) return u"<none>";
    EXPECT_GT(length, 0u);
    return std::u16string(static_cast<const char16_t*>(value), length - 1);
  }

  static VS_FIXEDFILEINFO Fixed(std::vector<BYTE>& block) {
    void* value = nullptr;
    UINT length = 0;
    // The root query "\\" gives the VS_FIXEDFILEINFO record, which is copied out because value
    // points into the block.
    EXPECT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed{};
    // If the query failed, value stays null and a zeroed record is returned, so the checks on its
    // fields fail visibly.
    if (value != nullptr) std::memcpy(&fixed, value, sizeof fixed);
    return fixed;
  }
};

TEST_F(VersionInfoTest, InstalledCopyReadsItsRecord) {
  Install(ZK_VERSIONED_LIBRARY, u"C:\\Program Files\\ZK\\ZKTEST.DLL");
  auto block = Block(u"C:\\Program Files\\ZK\\ZKTEST.DLL");
  ASSERT_TRUE(block);
  const VS_FIXEDFILEINFO fixed = Fixed(*block);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwFileVersionMS, (1u << 16) | 23u);
  EXPECT_EQ(fixed.dwFileVersionLS, (81u << 16) | 7u);
  EXPECT_EQ(fixed.dwProductVersionMS, (2u << 16) | 5u);
  EXPECT_EQ(fixed.dwProductVersionLS, 1u);
  EXPECT_EQ(fixed.dwFileType, VFT_DLL);

  EXPECT_EQ(Text(*block, u"FileDescription"), u"Versioned library for the tests: \"ü\"");
  // The lower-case name still finds ProductName, so value names are matched ignoring case.
  EXPECT_EQ(Text(*block, u"productname"), u"ZK-710 Test");
  EXPECT_EQ(Text(*block, u"FileVersion"), u"1.23.81.7");
  EXPECT_EQ(Text(*block, u"ProductVersion"), u"2.5.0.1");
  EXPECT_EQ(Text(*block, u"Comments"), u"for the tests");
  EXPECT_EQ(Text(*block, u"OriginalFilename"), u"zkversioned.DLL");
  EXPECT_EQ(Text(*block, u"CompanyName"), u"<none>");

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block->data(), u"\\VarFileInfo\\Translation", &value, &length));
  // The translation table holds one language and code-page pair of 4 bytes, and a string table for
  // another language is not found.
  EXPECT_EQ(length, 4u);
  EXPECT_FALSE(VerQueryValueW(block->data(), u"\\StringFileInfo\\041104B0\\ProductName", &value, &length));

  // A buffer one byte smaller than the reported size is refused with ERROR_INSUFFICIENT_BUFFER.
  std::vector<BYTE> tooSmall(block->size() - 1);
  EXPECT_FALSE(GetFileVersionInfoW(u"C:\\Program Files\\ZK\\ZKTEST.DLL", 0, static_cast<DWORD>(tooSmall.size()),
                                   tooSmall.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(VersionInfoTest, TheSuitesOwnProgramsAndLibrariesCarryOne) {
  // The restart program and SETUPAPI.DLL in the system folder each carry a record, and their file
  // type tells an application from a library.
  auto program = Block(sysroot::SystemDirectory() + u"\\zkrestart.EXE");
  ASSERT_TRUE(program);
  EXPECT_EQ(Fixed(*program).dwFileType, VFT_APP);
  EXPECT_EQ(Text(*program, u"OriginalFilename"), u"zkrestart.EXE");
  auto library = Block(sysroot::SystemDirectory() + u"\\SETUPAPI.DLL");
  ASSERT_TRUE(library);
  EXPECT_EQ(Fixed(*library).dwFileType, VFT_DLL);
  EXPECT_EQ(Text(*library, u"ProductName"), u"ZK-710");
}

// A program's name on a FIFO the user may run: what the version reader
// opens is no file with a record.
TEST_F(VersionInfoTest, AFifoIsNoFileWithARecordAndIsNeverWaitedFor) {
  const auto fifo = sysroot::HostPath(u"C:\\Program Files\\ZK\\pipe.exe").value();
  std::filesystem::create_directories(fifo.parent_path());
  ASSERT_TRUE(MakeFifo(fifo));
  std::filesystem::permissions(fifo, std::filesystem::perms::owner_all);
  DWORD size = 1;
  DWORD error = ERROR_SUCCESS;
  // The call runs inside EndsWithoutAWriter and must return while no writer ever attaches. It
  // reports size 0 with ERROR_RESOURCE_TYPE_NOT_FOUND.
  ASSERT_TRUE(EndsWithoutAWriter(fifo, [&] {
    size = GetFileVersionInfoSizeW(u"C:\\Program Files\\ZK\\pipe.exe", nullptr);
    error = GetLastError();
  }));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(error, DWORD{ERROR_RESOURCE_TYPE_NOT_FOUND});
}

struct NoneCase {
  const char* name;
  const char16_t* path;
  DWORD error;
};

// Each NoneCase becomes one test, named by its name field through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
class NoVersionTable : public VersionInfoTest, public ::testing::WithParamInterface<NoneCase> {};

TEST_P(NoVersionTable, FileWithoutARecordHasNone) {
  Install(ZK_UNVERSIONED_LIBRARY, u"C:\\Program Files\\ZK\\BARE.DLL");
  {
    // Each temporary ofstream closes at the end of its statement, so the files are complete before
    // the calls below read them.
    std::ofstream(sysroot::HostPath(u"C:\\Program Files\\ZK\\readme.txt").value()) << "not a binary";
    // The ELF magic followed by text makes a file that starts like a binary but holds no record.
    std::ofstream(sysroot::HostPath(u"C:\\Program Files\\ZK\\fake.dll").value()) << "\x7F" "ELF and then nothing";
  }
  const NoneCase& c = GetParam();
  // Both calls must fail with the same error, so GetFileVersionInfoW checks the file itself and
  // does not rely on an earlier size call.
  EXPECT_EQ(GetFileVersionInfoSizeW(c.path, nullptr), 0u);
  EXPECT_EQ(GetLastError(), c.error);
  BYTE block[64];
  EXPECT_FALSE(GetFileVersionInfoW(c.path, 0, sizeof block, block));
  EXPECT_EQ(GetLastError(), c.error);
}

// A missing file gives ERROR_FILE_NOT_FOUND and a missing folder gives ERROR_PATH_NOT_FOUND. Each
// existing file without a record gives ERROR_RESOURCE_TYPE_NOT_FOUND.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoVersionTable,
    ::testing::Values(NoneCase{"LibraryWithout", u"C:\\Program Files\\ZK\\BARE.DLL", ERROR_RESOURCE_TYPE_NOT_FOUND},
                      NoneCase{"TextFile", u"C:\\Program Files\\ZK\\readme.txt", ERROR_RESOURCE_TYPE_NOT_FOUND},
                      NoneCase{"TruncatedElf", u"C:\\Program Files\\ZK\\fake.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},
                      NoneCase{"Missing", u"C:\\Program Files\\ZK\\gone.dll", ERROR_FILE_NOT_FOUND},
                      NoneCase{"MissingFolder", u"C:\\Nowhere\\gone.dll", ERROR_PATH_NOT_FOUND}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zk::test
