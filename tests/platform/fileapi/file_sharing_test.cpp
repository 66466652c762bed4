/*
 * Checks that share modes are enforced between handles. A table covers pairs of opens, and further
 * tests cover refusals of delete, copy, move and truncation while a handle is held. Handles are
 * also held by another process: the file-holder program started through ChildProcess. That child
 * prints "held" once its open succeeds and then reads its standard input until it ends, so closing
 * the pipe's write end is what lets it close its handle and exit.
 */
#include "tests/platform/fileapi/fileapi_fixture.h"
#include "tests/support/child_process.h"
#include "platform/text/utf.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace zk::test {
namespace {

constexpr const WCHAR* kFile = u"C:\\Data\\held.bin";

struct ShareCase {
  const char* name;
  DWORD firstAccess, firstShare;
  DWORD secondAccess, secondShare;
  DWORD expected;  // 0: the second open succeeds
};

class SharingTable : public FileApiTest, public ::testing::WithParamInterface<ShareCase> {};

// Both directions are checked: the second's access must be allowed by the first's share, and the
// first's access by the second's share. In WriterRefusingTheFirstsRead the second shares only
// writing, so the first's read refuses it.
TEST_P(SharingTable, SecondOpenFollowsBothHandlesSharing) {
  const ShareCase& c = GetParam();
  Put(kFile, "data");
  UniqueHandle first(CreateFileW(kFile, c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(first);
  UniqueHandle second(CreateFileW(kFile, c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr));
  if (c.expected == 0) {
    EXPECT_TRUE(second);
  } else {
    EXPECT_FALSE(second);
    EXPECT_EQ(GetLastError(), c.expected);
  }
  // The first handle is closed before the retry, so only that handle can have caused the refusal.
  first.Reset();
  // Once the first handle is closed nothing stands in the way.
  if (!second) {
    UniqueHandle again(CreateFileW(kFile, c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(again);
  }
}

// Short names for the table: access bits, then share bits, with kAll sharing everything.
constexpr DWORD kR = GENERIC_READ, kW = GENERIC_WRITE, kRW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kSR = FILE_SHARE_READ, kSW = FILE_SHARE_WRITE, kSD = FILE_SHARE_DELETE;
constexpr DWORD kAll = kSR | kSW | kSD;

// AnyoneAfterNoSharing shows that share 0 refuses even a reader that shares everything. The two
// delete rows show that DELETE access counts like reading or writing and needs FILE_SHARE_DELETE
// from the first handle.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharingTable,
    ::testing::Values(ShareCase{"ReadersSharingRead", kR, kSR, kR, kSR, 0},
                      ShareCase{"WriterWhereFirstSharesOnlyRead", kR, kSR, kW, kSR | kSW, ERROR_SHARING_VIOLATION},
                      ShareCase{"WriterRefusingTheFirstsRead", kR, kSR | kSW, kW, kSW, ERROR_SHARING_VIOLATION},
                      ShareCase{"ReaderAndWriterSharingBoth", kR, kSR | kSW, kW, kSR | kSW, 0},
                      ShareCase{"AnyoneAfterNoSharing", kRW, 0, kR, kAll, ERROR_SHARING_VIOLATION},
                      ShareCase{"DeleteWithoutShareDelete", kR, kSR | kSW, DELETE, kAll, ERROR_SHARING_VIOLATION},
                      ShareCase{"DeleteWithShareDelete", kR, kAll, DELETE, kAll, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FileApiTest, FileHeldWithoutSharingRefusesDeletionAndOverwriting) {
  Put(kFile, "original");
  UniqueHandle held(CreateFileW(kFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  Put(u"C:\\Data\\new.bin", "replacement");

  EXPECT_FALSE(DeleteFileW(kFile));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(CopyFileW(u"C:\\Data\\new.bin", kFile, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFileExW(u"C:\\Data\\new.bin", kFile, MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // CREATE_ALWAYS is refused even though the new handle shares everything, because the held handle
  // shares nothing.
  UniqueHandle truncating(CreateFileW(kFile, GENERIC_WRITE, kAll, nullptr, CREATE_ALWAYS, 0, nullptr));
  EXPECT_FALSE(truncating);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Get(kFile), "original");  // refused before anything was cut

  held.Reset();
  EXPECT_TRUE(CopyFileW(u"C:\\Data\\new.bin", kFile, FALSE));
  EXPECT_EQ(Get(kFile), "replacement");
  EXPECT_TRUE(DeleteFileW(kFile));
  EXPECT_FALSE(Exists(kFile));
}

// The child opens the file for reading and shares only reading. Waiting for its "held" line makes
// sure the checks run while its handle exists: the writer is refused, and a reader sharing
// everything is let in.
TEST_F(FileApiTest, AnotherProcessesHandleRefusesDeletionUntilItEnds) {
  Put(kFile, "x");
  int input[2];
  // O_CLOEXEC keeps the write end out of the child across exec; if the child held a copy, closing
  // input[1] here would never end its input.
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  ChildOptions options;
  options.standardInput = input[0];
  auto holder = ChildProcess::Start(ZK_FILE_HOLDER, {text::Narrow(kFile), "r", "r"}, options);
  ::close(input[0]);
  ASSERT_TRUE(holder);
  ASSERT_EQ(holder->ReadLine(), "held");

  EXPECT_FALSE(DeleteFileW(kFile));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  UniqueHandle writer(CreateFileW(kFile, GENERIC_WRITE, kAll, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  UniqueHandle reader(CreateFileW(kFile, GENERIC_READ, kAll, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(reader);
  reader.Reset();

  ::close(input[1]);
  // An exit code of 0 means the child got through to CloseHandle after its input ended, so
  // deletion afterwards works only because the hold is gone.
  const auto ended = holder->Wait();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->exitCode, 0);
  EXPECT_TRUE(DeleteFileW(kFile));
}

// The child is killed and never reaches CloseHandle, yet deletion succeeds once it is waited for,
// so a process's handles stop counting when it ends.
TEST_F(FileApiTest, HandleOfAKilledProcessNoLongerCounts) {
  Put(kFile, "x");
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  ChildOptions options;
  options.standardInput = input[0];
  auto holder = ChildProcess::Start(ZK_FILE_HOLDER, {text::Narrow(kFile), "rw", "0"}, options);
  ::close(input[0]);
  ASSERT_TRUE(holder);
  ASSERT_EQ(holder->ReadLine(), "held");
  EXPECT_FALSE(DeleteFileW(kFile));
  ASSERT_TRUE(holder->Signal(SIGKILL));
  // The child is reaped before deletion is retried, so the check runs only after the process is
  // gone.
  holder->Wait();
  ::close(input[1]);
  EXPECT_TRUE(DeleteFileW(kFile));
}

}  // namespace
}  // namespace zk::test
