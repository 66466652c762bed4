// The service stand-in with a real service program: create, start, stop,
// delete (also while it runs), the Run values of a log-on and the end of
// their programs.
#include "platform/clock/fake_clock.h"
#include "platform/process/command_line.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/posix/unique_fd.h"
#include "platform/service/service.h"
#include "platform/service/service_state.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/service/service_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

namespace zk::test {
namespace {

// Fixture for each service test: TempSysrootTest supplies a fresh sysroot, SetUp opens the
// manager, and TearDown stops any "TestSvc" left running. Create always uses that one name, so
// StopLeftOver can find what a failed test left behind.
class ServiceTest : public TempSysrootTest {
 protected:
  void SetUp() override { manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS); }
  // StopLeftOver opens the service through manager_, so it must run before the manager handle is
  // closed.
  void TearDown() override {
    // Leaves no service program behind.
    StopLeftOver(manager_, u"TestSvc");
    CloseServiceHandle(manager_);
  }

  // Always "TestSvc", own process, demand start. It returns null with GetLastError set on failure,
  // e.g. ERROR_SERVICE_EXISTS while one exists or ERROR_SERVICE_MARKED_FOR_DELETE while a deleted
  // one still runs.
  SC_HANDLE Create(const std::u16string& image) {
    return CreateServiceW(manager_, u"TestSvc", u"Test service", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                          SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr, nullptr,
                          nullptr, nullptr);
  }

  SC_HANDLE manager_ = nullptr;
};

// Walks the whole life cycle and each refusal along it: a second create, a second start, and a
// stop of a stopped service, each with its own error code.
TEST_F(ServiceTest, StartsRunsStopsAndIsDeleted) {
  SC_HANDLE service = Create(TestServiceImage());
  ASSERT_NE(service, nullptr) << GetLastError();
  EXPECT_EQ(Create(TestServiceImage()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_EXISTS);
  EXPECT_EQ(StateOf(service), SERVICE_STOPPED);
  ASSERT_TRUE(StartServiceW(service, 0, nullptr)) << GetLastError();
  // No wait is needed here because the start returns after the program's first report; the stop
  // below must poll, since the program's exit comes later.
  EXPECT_EQ(StateOf(service), SERVICE_RUNNING) << "the start returns after the first report";
  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  ASSERT_TRUE(AwaitProcessState([&] { return StateOf(service) == SERVICE_STOPPED; }));
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
  // A stopped service is removed at once by DeleteService, so ServiceGone holds on the next line.
  ASSERT_TRUE(DeleteService(service));
  EXPECT_TRUE(ServiceGone(manager_, u"TestSvc"));
  CloseServiceHandle(service);
}

// One client holds a connection to the service's control socket and sends nothing; the stop sent
// through ControlService must still get through.
TEST_F(ServiceTest, AControlConnectionThatSendsNothingHoldsUpNoOtherControl) {
  SC_HANDLE service = Create(TestServiceImage());
  ASSERT_NE(service, nullptr);
  ASSERT_TRUE(StartServiceW(service, 0, nullptr));
  // Connects to the service's control socket and stays silent.
  posix::UniqueFd silent(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = service::detail::ControlSocket(*service::detail::FileKey(u"TestSvc")).string();
  // Strictly less than sun_path leaves room for the terminator that memcpy copies with size + 1.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::connect(silent.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  SERVICE_STATUS status{};
  EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status)) << GetLastError();
  EXPECT_TRUE(AwaitProcessState([&] { return StateOf(service) == SERVICE_STOPPED; }));
  CloseServiceHandle(service);
}

// With "-stubborn" the program answers stop only with STOP_PENDING and keeps running, so the
// deletion below happens while the service runs.
TEST_F(ServiceTest, ARunningServiceDeletedGoesWhenItStops) {
  SC_HANDLE service = Create(TestServiceImage(u"-stubborn"));
  ASSERT_NE(service, nullptr);
  ASSERT_TRUE(StartServiceW(service, 0, nullptr));
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOP_PENDING);
  // Deleting a running service only marks it. It stays visible, a new create under the name fails
  // with ERROR_SERVICE_MARKED_FOR_DELETE, and a second delete fails.
  ASSERT_TRUE(DeleteService(service));
  EXPECT_FALSE(ServiceGone(manager_, u"TestSvc")) << "marked, still there while it runs";
  EXPECT_EQ(Create(TestServiceImage()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
  EXPECT_FALSE(DeleteService(service));
  // The program takes kReallyStop as its real stop; once its process ends, the marked service
  // disappears, which the poll waits for.
  ASSERT_TRUE(ControlService(service, kReallyStop, &status));
  EXPECT_TRUE(AwaitProcessState([&] { return ServiceGone(manager_, u"TestSvc"); }));
  CloseServiceHandle(service);
}

// Two images that must not start: a quoted program path the sysroot has no file for, and a shell
// command line that is taken whole as one program name.
TEST_F(ServiceTest, AProgramOutsideTheSysrootsProgramsDoesNotStart) {
  SC_HANDLE service = Create(u"\"C:\\Windows\\System32\\no-such-program.EXE\"");
  ASSERT_NE(service, nullptr);
  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(StateOf(service), SERVICE_STOPPED);
  // A shell's syntax is no command: the whole text names one program.
  SC_HANDLE shell = CreateServiceW(manager_, u"ShellSvc", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                   SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, u"/bin/sh -c true", nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  EXPECT_FALSE(StartServiceW(shell, 0, nullptr));
  // Neither service was started, so both are deleted here; TearDown only stops "TestSvc" and never
  // deletes.
  DeleteService(shell);
  CloseServiceHandle(shell);
  DeleteService(service);
  CloseServiceHandle(service);
}

// One Run value names the test service program. LogOnUser's result of 1 matches that single value;
// the program then ends by itself.
TEST_F(ServiceTest, ALogOnStartsTheRunValues) {
  registry::RegKey run;
  ASSERT_EQ(run.Create(HKEY_LOCAL_MACHINE, service::kRunKey, KEY_ALL_ACCESS), 0);
  ASSERT_EQ(registry::SetString(run.Get(), u"Test", TestServiceImage()), 0);
  // Not started by a service control manager, the program ends at once.
  EXPECT_EQ(service::LogOnUser(), 1);
}

// Ending a Run program. "-linger" ends on the stop request, giving 128 + SIGTERM. "-linger-deaf"
// ignores it; the fake clock makes the 10000 ms limit pass at once, so it is killed, giving 128 +
// SIGKILL.
TEST_F(ServiceTest, ARunValuesProgramsEndAskedFirstAndKilledAtTheLimit) {
  struct Case {
    const char* mode;
    bool quickClock;  // the limit passes at once
    int exitCode;
  };
  for (const Case& c : {Case{"-linger", false, 128 + SIGTERM}, Case{"-linger-deaf", true, 128 + SIGKILL}}) {
    auto program = ChildProcess::Start(ZK_TEST_SERVICE_PATH, {c.mode});
    ASSERT_TRUE(program);
    // Waiting for "ready" means the program has already set its SIGTERM handling before it is
    // asked to end.
    ASSERT_EQ(program->ReadLine(), "ready");
    // Listed twice (by its starter and by itself): one program.
    service::ListRunProgram(u"Value", program->Pid());
    // The two names differ only in case, and EndRunPrograms(u"VALUE") ends exactly one program, so
    // names compare case-insensitively and the pid is listed once.
    service::ListRunProgram(u"value", program->Pid());
    {
      FakeClock fake;
      // The ScopedClock exists only in the quick case and only inside this block, so the later
      // Wait is not run under the fake clock.
      std::optional<ScopedClock> clock;
      if (c.quickClock) clock.emplace(fake);
      EXPECT_EQ(service::EndRunPrograms(u"VALUE", 10000), 1) << c.mode;
    }
    const auto ended = program->Wait();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exitCode, c.exitCode) << c.mode;
    // Ending a program drops its entry, so a second call for the same name finds none.
    EXPECT_EQ(service::EndRunPrograms(u"Value", 10000), 0) << "the list is empty";
  }
}

struct SplitCase {
  std::u16string line;
  std::vector<std::u16string> args;
};

// C runtime rules: 2n backslashes before a quote give n backslashes and the quote toggles quoting;
// 2n+1 give n and a literal quote; other backslashes stay. Example: the text a\\"b c" d gives "a\b
// c" and "d".
TEST(CommandLine, SplitsAsTheCRuntimeDoes) {
  const SplitCase cases[] = {
      {u"\"C:\\Program Files\\A.EXE\" -uimanage", {u"C:\\Program Files\\A.EXE", u"-uimanage"}},
      {u"  a   b\t c ", {u"a", u"b", u"c"}},
      {u"a\\\\\"b c\" d", {u"a\\b c", u"d"}},
      {u"a\\\"b", {u"a\"b"}},
      {u"a\\\\b", {u"a\\\\b"}},
      {u"\"\"", {u""}},
      {u"\"a\"\"b\"", {u"a\"b"}},
      {u"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(process::SplitCommandLine(c.line), c.args) << std::string(c.line.begin(), c.line.end());
  // Round trip through QuoteArgument for the cases the split rules make hard: a space, an embedded
  // quote, a trailing backslash that would otherwise escape a closing quote, and the empty
  // argument.
  for (const std::u16string arg : {u"C:\\Program Files\\A.EXE", u"a\"b", u"trailing\\", u""}) {
    EXPECT_EQ(process::SplitCommandLine(process::QuoteArgument(arg)), std::vector<std::u16string>{arg});
  }
}

}  // namespace
}  // namespace zk::test
