// Names in the sysroot's folders every user writes into, where another user
// left a link first: a process of the administrator that uses the name (a
// machine-wide mutex, the delayed-move lock, a log line, a pipe it serves) neither makes,
// changes nor writes the file the link names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cerrno>
#include <functional>
#include <ostream>
#include <string>

#include "platform/clock/clock.h"
#include "platform/fileapi/fileapi.h"
#include "platform/pipe/named_pipe.h"
#include "platform/pipe/pipe_location.h"
#include "platform/posix/shared_files.h"
#include "platform/spooler/monitor_events.h"
#include "platform/sync/handle.h"
#include "platform/sysroot/sysroot.h"
#include "platform/system/system_mutex.h"
#include "tests/support/child_process.h"
#include "tests/support/other_users.h"
#include "tests/support/quick_clock.h"
#include "tests/support/temp_sysroot.h"

namespace zk::posix {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kLinkingUser = 64026;

struct NameCase {
  const char* name;
  std::function<fs::path()> at;  // where the link is left
  std::function<void()> use;     // the administrator's process using it
  friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }
};

class LinkAtASharedName : public zk::test::TempSysrootTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LinkAtASharedName, TheFileItNamesIsNeitherMadeNorChanged) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  if (!fs::exists(zk::test::kSetpriv)) GTEST_SKIP() << "setpriv is missing";
  const fs::path at = GetParam().at();
  const fs::path kept = sysroot_.Path() / "kept.txt";
  std::ofstream(kept) << "kept\n";
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path missing = sysroot_.Path() / "missing.txt";
  zk::test::OpenToEveryUser(sysroot_.Path());
  for (const fs::path& target : {kept, missing}) {
    SCOPED_TRACE(target);
    fs::remove(at);
    const auto [program, line] = zk::test::AsUser(kLinkingUser, "/bin/ln", {"-s", target.string(), at.string()});
    const auto linked = zk::test::RunChild(program, line);
    ASSERT_TRUE(linked && linked->exitCode == 0);
    GetParam().use();
    EXPECT_FALSE(fs::exists(missing));
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
  }
}

constexpr char16_t kMutexName[] = u"Global\\ZkTestMutex";
constexpr char16_t kPipeName[] = u"\\\\.\\pipe\\ZkLinkTest";

INSTANTIATE_TEST_SUITE_P(
    Names, LinkAtASharedName,
    ::testing::Values(
        NameCase{"Mutex",
                 [] {
                   system::SystemMutex made(kMutexName);  // its folder, as any process makes it
                   return system::SystemMutexFile(kMutexName);
                 },
                 [] {
                   system::SystemMutex mutex(kMutexName);
                   if (mutex.Valid() && mutex.Lock()) mutex.Unlock();
                 }},
        NameCase{"DelayedMoveLock", [] { return sysroot::RunDirectory() / "pending-renames.lock"; },
                 [] {
                   MoveFileExW(u"C:\\Windows\\Temp\\a.tmp", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
                 }},
        NameCase{"MonitorEventLog", [] { return sysroot::StateDirectory("spooler") / "monitor-events.log"; },
                 [] { spooler::LogMonitorEvent("a line"); }},
        NameCase{"PipeLock", [] { return pipe::detail::LockPath(*pipe::detail::ParsePipePath(kPipeName)); },
                 [] {
                   HANDLE served = CreateNamedPipeW(kPipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 0, 0, 0,
                                                    nullptr);
                   if (served != INVALID_HANDLE_VALUE) CloseHandle(served);
                 }}),
    [](const auto& row) { return std::string(row.param.name); });

// Another user holds a machine-wide mutex and never lets it go: a process
// of the administrator waiting for it is told within the bound, not held.
using HeldMutex = zk::test::TempSysrootTest;

TEST_F(HeldMutex, AnotherUsersHoldIsWaitedForWithinTheBound) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  if (!fs::exists(zk::test::kSetpriv)) GTEST_SKIP() << "setpriv is missing";
  { system::SystemMutex made(kMutexName); }  // its file, as any process makes it
  const fs::path file = system::SystemMutexFile(kMutexName);
  zk::test::OpenToEveryUser(sysroot_.Path());
  const auto [program, line] = zk::test::AsUser(
      kLinkingUser, "/usr/bin/flock", {"-x", "-F", file.string(), "/bin/sh", "-c", "echo held; exec sleep 600"});
  auto holder = zk::test::ChildProcess::Start(program, line);
  ASSERT_TRUE(holder);
  ASSERT_EQ(holder->ReadLine(), "held");
  zk::test::QuickClock quick;
  ScopedClock clock(quick);
  system::SystemMutex mutex(kMutexName);
  ASSERT_TRUE(mutex.Valid());
  EXPECT_FALSE(mutex.Lock());
  EXPECT_EQ(errno, EWOULDBLOCK);
}

}  // namespace
}  // namespace zk::posix
