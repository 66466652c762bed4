#include "tests/platform/fileapi/fileapi_fixture.h"
#include "tests/support/child_process.h"
#include "platform/clock/fake_clock.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/unique_fd.h"
#include "platform/text/utf.h"

#include <fcntl.h>
#include <signal.h>
#include <optional>
#include <sys/file.h>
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

TEST_P(SharingTable, SecondOpenFollowsBothHandlesSharing) {
  const ShareCase& c = GetParam();
  PutFile(kFile, "data");
  UniqueHandle first(CreateFileW(kFile, c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(first);
  UniqueHandle second(CreateFileW(kFile, c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr));
  if (c.expected == 0) {
    EXPECT_TRUE(second);
  } else {
    EXPECT_FALSE(second);
    EXPECT_EQ(GetLastError(), c.expected);
  }
  first.Reset();
  // Once the first handle is closed nothing stands in the way.
  if (!second) {
    UniqueHandle again(CreateFileW(kFile, c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(again);
  }
}

constexpr DWORD kR = GENERIC_READ, kW = GENERIC_WRITE, kRW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kSR = FILE_SHARE_READ, kSW = FILE_SHARE_WRITE, kSD = FILE_SHARE_DELETE;
constexpr DWORD kAll = kSR | kSW | kSD;

INSTANTIATE_TEST_SUITE_P(
    Cases, SharingTable,
    ::testing::Values(ShareCase{"ReadersSharingRead", kR, kSR, kR, kSR, 0},
                      ShareCase{"WriterWhereFirstSharesOnlyRead", kR, kSR, kW, kSR | kSW, ERROR_SHARING_VIOLATION},
                      ShareCase{"WriterRefusingTheFirstsRead", kR, kSR | kSW, kW, kSW, ERROR_SHARING_VIOLATION},
                      ShareCase{"ReaderAndWriterSharingBoth", kR, kSR | kSW, kW, kSR | kSW, 0},
                      ShareCase{"AnyoneAfterNoSharing", kRW, 0, kR, kAll, ERROR_SHARING_VIOLATION},
                      ShareCase{"NoSharingAfterAReader", kR, kAll, kR, 0, ERROR_SHARING_VIOLATION},
                      ShareCase{"DeleteWithoutShareDelete", kR, kSR | kSW, DELETE, kAll, ERROR_SHARING_VIOLATION},
                      ShareCase{"DeleteWithShareDelete", kR, kAll, DELETE, kAll, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FileApiTest, FileHeldWithoutSharingRefusesDeletionAndOverwriting) {
  PutFile(kFile, "original");
  UniqueHandle held(CreateFileW(kFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  PutFile(u"C:\\Data\\new.bin", "replacement");

  EXPECT_FALSE(DeleteFileW(kFile));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(CopyFileW(u"C:\\Data\\new.bin", kFile, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFileExW(u"C:\\Data\\new.bin", kFile, MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  UniqueHandle truncating(CreateFileW(kFile, GENERIC_WRITE, kAll, nullptr, CREATE_ALWAYS, 0, nullptr));
  EXPECT_FALSE(truncating);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(FileBytes(kFile), "original");  // refused before anything was cut

  held.Reset();
  EXPECT_TRUE(CopyFileW(u"C:\\Data\\new.bin", kFile, FALSE));
  EXPECT_EQ(FileBytes(kFile), "replacement");
  EXPECT_TRUE(DeleteFileW(kFile));
  EXPECT_FALSE(FileExists(kFile));
}

// Another process holding kFile open with the access and sharing given (as
// zkfileholder spells them) until its input closes.
struct Holder {
  std::optional<ChildProcess> process;
  posix::UniqueFd input;
};

Holder HoldElsewhere(const char* access, const char* share) {
  int input[2];
  if (::pipe2(input, O_CLOEXEC) != 0) return {};
  posix::UniqueFd readEnd(input[0]);
  Holder holder{std::nullopt, posix::UniqueFd(input[1])};
  ChildOptions options;
  options.standardInput = readEnd.Get();
  auto started = ChildProcess::Start(ZK_FILE_HOLDER, {text::Narrow(kFile), access, share}, options);
  if (started && started->ReadLine() == "held") holder.process.emplace(std::move(*started));
  return holder;
}

TEST_F(FileApiTest, AnotherProcessesHandleRefusesDeletionUntilItEnds) {
  PutFile(kFile, "x");
  Holder holder = HoldElsewhere("r", "r");
  ASSERT_TRUE(holder.process);

  EXPECT_FALSE(DeleteFileW(kFile));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  UniqueHandle writer(CreateFileW(kFile, GENERIC_WRITE, kAll, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  UniqueHandle reader(CreateFileW(kFile, GENERIC_READ, kAll, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(reader);
  reader.Reset();

  holder.input.Reset();
  const auto ended = holder.process->Wait();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->exitCode, 0);
  EXPECT_TRUE(DeleteFileW(kFile));
}

TEST_F(FileApiTest, HandleOfAKilledProcessNoLongerCounts) {
  PutFile(kFile, "x");
  Holder holder = HoldElsewhere("rw", "0");
  ASSERT_TRUE(holder.process);
  EXPECT_FALSE(DeleteFileW(kFile));
  ASSERT_TRUE(holder.process->Signal(SIGKILL));
  holder.process->Wait();
  EXPECT_TRUE(DeleteFileW(kFile));
}

TEST_F(FileApiTest, FileKeptFlockedElsewhereFailsTheOpenInsteadOfHangingIt) {
  PutFile(kFile, "x");
  posix::UniqueFd other(::open(HostOf(kFile).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(other.Get(), LOCK_EX), 0);
  FakeClock clock;
  ScopedClock useClock(clock);
  const std::uint64_t start = clock.TickMs();
  UniqueHandle file(CreateFileW(kFile, GENERIC_READ, kAll, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(file);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_GE(clock.TickMs() - start, posix::kFileLockWaitMs);
  EXPECT_FALSE(DeleteFileW(kFile));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

}  // namespace
}  // namespace zk::test
