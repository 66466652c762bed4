// The shared section of the x64 build: busy marks across processes, the
// command log and its file, and a section that cannot be trusted.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/clock/fake_clock.h"
#include "platform/codec/little_endian.h"
#include "platform/process/process_identity.h"
#include "printeraccess/usblib/shared_section.h"
#include "printeraccess/usblib/target_state.h"
#include "printeraccess/usblib/usblib_exports.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/temp_sysroot.h"

namespace zk::usb {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each command's start and end are a second apart in fake time, in a fixed
// time zone (nine hours east of UTC, no summer time).
class CommandLogTest : public test::TempSysrootTest {
 protected:
  CommandLogTest() : scoped_(clock_) {
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
  }

  void Command(int target, std::span<const std::uint8_t> cdb, ResultCode result) {
    LogCommandStart(target, cdb);
    clock_.Advance(1000);
    LogCommandEnd(target, result);
  }

  fs::path LogFile() const { return sysroot_.Path() / "c" / "log.txt"; }
  int WriteLog(int target) { return ZKCMD_GetLogMessageAsFile(0, target, u"C:\\log.txt"); }

  FakeClock clock_;  // 2024-01-01 00:00:00 UTC
  ScopedClock scoped_;
};

constexpr std::array<std::uint8_t, 6> kTestUnitReady{0x00, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 10> kLogSense{0x4D, 0x00, 0x79, 0, 0, 0, 0, 0, 0x2C, 0};
constexpr std::array<std::uint8_t, 12> kWriteBuffer12{0x3B, 0x02, 0x60, 0, 0, 0, 0, 0x60, 0, 0x11, 0x22, 0x33};
constexpr std::array<std::uint8_t, 6> kUnknown{0xC7, 1, 2, 3, 4, 5};

TEST_F(CommandLogTest, FileMatchesTheGoldenText) {
  for (int i = 0; i < 500; ++i) Command(3, kTestUnitReady, kResultSuccess);
  Command(3, kLogSense, kResultNotReadyD3);
  Command(3, kLogSense, SenseError(0x052400));
  Command(3, kWriteBuffer12, kResultBusy);
  Command(3, kUnknown, NegativeCode(0x02000004));
  ASSERT_EQ(WriteLog(3), 5);
  EXPECT_EQ(ReadFile(LogFile()), ReadFile(fs::path(ZK_USBLIB_GOLDEN_DIR) / "command_log.txt"));
}

TEST_F(CommandLogTest, RingKeepsTheLastHundredOldestFirst) {
  for (int i = 0; i < 101; ++i) {
    const std::array<std::uint8_t, 6> cdb{0x00, 0, 0, 0, static_cast<std::uint8_t>(i), 0};
    Command(1, cdb, kResultSuccess);
  }
  ASSERT_EQ(WriteLog(1), 100);
  const std::string text = ReadFile(LogFile());
  // The first command went; the second is the oldest line now.
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "1,20240101-09:00:01,20240101-09:00:02,00-00-00-00,1,TestUnitReady,00-00-00-01-00");
  EXPECT_NE(text.find("00-00-00-64-00\r\n"), std::string::npos);
}

TEST_F(CommandLogTest, EmptyClearedAndOutOfRangeLogs) {
  EXPECT_EQ(WriteLog(0), 0);
  EXPECT_FALSE(fs::exists(LogFile()));
  Command(0, kTestUnitReady, kResultSuccess);
  EXPECT_EQ(ZKCMD_GetLogMessageAsFile(0, 0, nullptr), -1);
  EXPECT_EQ(ZKCMD_ClearLogMessage(1, 0), 0);
  EXPECT_EQ(WriteLog(0), 0);
  for (const int target : {7, -1, 1000}) {
    EXPECT_EQ(ZKCMD_ClearLogMessage(0, target), -1) << target;
    EXPECT_EQ(WriteLog(target), -1) << target;
    EXPECT_EQ(TakeTargetSlot(target, 1), kResultTargetHeld) << target;
    EXPECT_EQ(IsTargetBusy(target), kResultTargetHeld) << target;
    LogCommandStart(target, kTestUnitReady);  // ignored, never an index
    LogCommandEnd(target, kResultSuccess);
  }
}

// A log file named on a FIFO or a folder is not written, and the write
// never waits for a FIFO's reader.
TEST_F(CommandLogTest, AFifoOrAFolderIsNoLogFileAndIsNeverWaitedFor) {
  Command(0, kTestUnitReady, kResultSuccess);
  ASSERT_TRUE(test::MakeFifo(LogFile()));
  int written = 0;
  ASSERT_TRUE(test::EndsWithoutAReader(LogFile(), [&] { written = WriteLog(0); }));
  EXPECT_EQ(written, -1);
  EXPECT_TRUE(test::IsFifo(LogFile()));
  fs::remove(LogFile());
  fs::create_directory(LogFile());
  EXPECT_EQ(WriteLog(0), -1);
}

TEST_F(CommandLogTest, ContentsOutOfRangeAreClampedWhenRead) {
  Command(2, kTestUnitReady, kResultSuccess);
  const auto log = CommandLogOf(Section(), 2);
  le::Store<std::uint32_t>(log, kLogCountOffset, 5000);
  le::Store<std::uint32_t>(log, kLogWriteIndexOffset, 0xFFFFFFFF);
  le::Store<std::uint32_t>(log, kLogOldestIndexOffset, 12345);
  log[kLogHeaderSize + kEntryCdbLengthOffset] = 200;
  EXPECT_EQ(WriteLog(2), 100);
  Command(2, kTestUnitReady, kResultSuccess);
  EXPECT_LE(le::Load<std::uint32_t>(log, kLogCountOffset), 100u);
  EXPECT_LT(le::Load<std::uint32_t>(log, kLogWriteIndexOffset), 100u);
}

TEST(SharedSection, SectionOfTheWrongSizeIsRefused) {
  test::TempSysroot sysroot;
  const std::string name = SectionName();
  const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 4096), 0);
  ::close(fd);
  EXPECT_TRUE(Section().empty());
  EXPECT_EQ(TakeTargetSlot(0, 1), kResultTargetHeld);
  ::shm_unlink(name.c_str());
}

TEST(SharedSection, BusyMarkHeldByAnotherProcess) {
  test::TempSysroot sysroot;
  int toParent[2];
  int toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A card command in another process takes target 4 and holds it.
    char go = TakeTargetSlot(4, 0x31) == kResultSuccess ? 'y' : 'n';
    if (::write(toParent[1], &go, 1) != 1 || ::read(toChild[0], &go, 1) != 1) ::_exit(2);
    ReleaseTargetSlot(4);
    ::_exit(0);
  }
  char taken = 0;
  ASSERT_EQ(::read(toParent[0], &taken, 1), 1);
  EXPECT_EQ(taken, 'y');
  EXPECT_EQ(IsTargetBusy(4), kResultTargetHeld);
  EXPECT_EQ(TakeTargetSlot(4, 0x34), kResultTargetHeld);
  EXPECT_EQ(TakeTargetSlot(3, 0x34), kResultSuccess);  // another target is free
  const char go = 'g';
  ASSERT_EQ(::write(toChild[1], &go, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(TakeTargetSlot(4, 0x34), kResultSuccess);
  for (const int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

// A process killed while it holds a mark: the next taker finds its holder
// gone and takes the mark, even before the dead process has been reaped.
TEST(SharedSection, BusyMarkOfAKilledHolderIsTakenOver) {
  test::TempSysroot sysroot;
  ASSERT_FALSE(Section().empty());
  int toParent[2];
  ASSERT_EQ(::pipe(toParent), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char taken = TakeTargetSlot(5, 0x31) == kResultSuccess ? 'y' : 'n';
    if (::write(toParent[1], &taken, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  char taken = 0;
  ASSERT_EQ(::read(toParent[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  EXPECT_EQ(TakeTargetSlot(5, 0x2A), kResultTargetHeld);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);  // a zombie now

  EXPECT_EQ(TakeTargetSlot(5, 0x2A), kResultSuccess);
  EXPECT_EQ(TakeTargetSlot(5, 0x2A), kResultTargetHeld);  // and this process holds it
  ReleaseTargetSlot(5);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  for (const int fd : toParent) ::close(fd);
}

// The recorded holder decides whether a taken mark still stands; a pid
// given to another process since is not the holder.
struct HolderCase {
  const char* name;
  bool otherStart;   // the pid is this process's, the start time another
  bool endedChild;   // the pid of a child that has ended and been reaped
  bool noHolder;     // nothing recorded
  bool stillHeld;
};

class RecordedHolder : public ::testing::TestWithParam<HolderCase> {};

TEST_P(RecordedHolder, DecidesWhetherTheMarkStands) {
  const HolderCase& c = GetParam();
  test::TempSysroot sysroot;
  ASSERT_EQ(TakeTargetSlot(6, 0x31), kResultSuccess);
  const auto holder = HolderOf(Section(), 6);
  const auto self = process::CurrentProcessIdentity();
  ASSERT_NE(self.startTime, 0u);
  pid_t pid = self.pid;
  if (c.endedChild) {
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  }
  le::Store<std::uint32_t>(holder, kHolderPidOffset, c.noHolder ? 0u : static_cast<std::uint32_t>(pid));
  le::Store<std::uint64_t>(holder, kHolderStartOffset, c.otherStart ? self.startTime + 1 : self.startTime);

  EXPECT_EQ(IsTargetBusy(6), c.stillHeld ? kResultTargetHeld : kResultSuccess);
  EXPECT_EQ(TakeTargetSlot(6, 0x2A), c.stillHeld ? kResultTargetHeld : kResultSuccess);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, RecordedHolder,
    ::testing::Values(HolderCase{"ThisProcess", false, false, false, true},
                      HolderCase{"PidReusedByThisProcess", true, false, false, false},
                      HolderCase{"EndedChild", false, true, false, false},
                      HolderCase{"NoneRecorded", false, false, true, true}),
    [](const ::testing::TestParamInfo<HolderCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zk::usb
