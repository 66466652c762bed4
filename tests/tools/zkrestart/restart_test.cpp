/*
 * Runs the zkrestart tool as its own process on a temporary sysroot and checks what a restart
 * carries out: file deletions and replacements scheduled with MoveFileExW, RunOnce commands,
 * setup's restart requests and running services. Each test seeds that state through the platform's
 * file, registry and service calls, runs the tool with Restart and reads the state back. Most
 * tests run the tool a second time to show that what was done once is gone. PendingValueExists
 * reads the pending-renames value under the session manager key to tell whether anything is still
 * scheduled.
 */
#include "platform/fileapi/fileapi.h"
#include "platform/fileapi/pending_operations.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/sysroot/sysroot.h"
#include "tests/platform/service/service_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/sysroot_files.h"
#include "tests/support/temp_sysroot.h"
#include "tools/outsidelibs/setupsupport/restart_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zk::test {
namespace {

class RestartTest : public TempSysrootTest {
 protected:

  // The tool as its own process, on this sysroot.
  static ChildResult Restart(const std::vector<std::string>& arguments = {}) {
    auto tool = ChildProcess::Start(ZK_RESTART_TOOL, arguments);
    EXPECT_TRUE(tool);
    auto result = tool->Wait();
    EXPECT_TRUE(result);
    return result.value_or(ChildResult{});
  }

  // Gives false both when the session manager key cannot be opened and when the value is absent.
  // The value's type and bytes are read only to be discarded.
  static bool PendingValueExists() {
    registry::RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, files::kSessionManagerKey) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    std::vector<BYTE> data;
    return registry::QueryValue(key.Get(), files::kPendingRenamesValue, type, data) == ERROR_SUCCESS;
  }
};

TEST_F(RestartTest, ScheduledDeletionAndReplacementAreCarriedOutAndNothingStaysPending) {
  PutFile(u"C:\\Windows\\System32\\ZKMGR.EXE", "old program");
  PutFile(u"C:\\Windows\\System32\\stale.dll", "stale");
  PutFile(u"C:\\Windows\\Temp\\1A2B.TMP", "new program");
  // Held open, as a running program holds its file: only the restart can.
  UniqueHandle busy(CreateFileW(u"C:\\Windows\\System32\\ZKMGR.EXE", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(busy);
  // A null target schedules a deletion. The next call schedules a replacement, which needs
  // MOVEFILE_REPLACE_EXISTING because the target still exists.
  ASSERT_TRUE(MoveFileExW(u"C:\\Windows\\System32\\stale.dll", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExW(u"C:\\Windows\\Temp\\1A2B.TMP", u"C:\\Windows\\System32\\ZKMGR.EXE",
                          MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(PendingValueExists());
  busy.Reset();  // the machine going down ends every program

  const auto result = Restart();
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // After the run both the deletion and the move have happened, and neither the registry value nor
  // the platform's pending list keeps an entry.
  EXPECT_FALSE(FileExists(u"C:\\Windows\\System32\\stale.dll"));
  EXPECT_EQ(FileBytes(u"C:\\Windows\\System32\\ZKMGR.EXE"), "new program");
  EXPECT_FALSE(FileExists(u"C:\\Windows\\Temp\\1A2B.TMP"));
  EXPECT_FALSE(PendingValueExists());
  EXPECT_TRUE(files::PendingOperations().empty());
}

TEST_F(RestartTest, RunOnceCommandsRunOnceAndTheirValuesGo) {
  registry::RegKey runOnce;
  ASSERT_EQ(runOnce.Create(HKEY_LOCAL_MACHINE, service::kRunOnceKey), ERROR_SUCCESS);
  // The command line runs the marker program, which creates ran.txt only when it actually runs.
  ASSERT_EQ(registry::SetString(runOnce.Get(), u"ZK-710",
                                sysroot::SystemDirectory() + u"\\zkmarker.EXE C:\\Windows\\Temp\\ran.txt"),
            ERROR_SUCCESS);
  runOnce.Close();

  const auto first = Restart();
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("run once: 1"), std::string::npos) << first.output;
  // The command starts as its own process and may end after the tool does, so the test waits for
  // the file rather than checking once.
  EXPECT_TRUE(AwaitProcessState([] { return FileExists(u"C:\\Windows\\Temp\\ran.txt"); }));
  ASSERT_EQ(runOnce.Open(HKEY_LOCAL_MACHINE, service::kRunOnceKey), ERROR_SUCCESS);
  std::u16string left;
  // The value is removed once it has run, so the second restart finds nothing and reports 0.
  EXPECT_EQ(registry::GetString(runOnce.Get(), u"ZK-710", left), static_cast<LONG>(ERROR_FILE_NOT_FOUND));

  const auto second = Restart();
  EXPECT_NE(second.output.find("run once: 0"), std::string::npos) << second.output;
}

// Setup's restart requests are carried out once: a later look finds none
// left, so a new request is told from an old one.
TEST_F(RestartTest, TheRestartRequestsItCarriesOutAreGoneAfterIt) {
  const auto requests = setupsupport::RestartRequestFile();
  std::filesystem::create_directories(requests.parent_path());
  // Two requests in one file are counted as 2.
  std::ofstream(requests) << "restart\nrestart\n";

  const auto first = Restart();
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("restart requests: 2"), std::string::npos) << first.output;
  EXPECT_FALSE(std::filesystem::exists(requests));
  // Not only the file but everything in its folder is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(requests.parent_path()),
                          std::filesystem::directory_iterator()),
            0);

  const auto second = Restart();
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_NE(second.output.find("restart requests: 0"), std::string::npos) << second.output;
}

// An argument it does not take restarts nothing: the pending deletion,
// the RunOnce value and the request all stay.
TEST_F(RestartTest, AnyArgumentGivesTheUsageAndRestartsNothing) {
  PutFile(u"C:\\Windows\\System32\\stale.dll", "stale");
  ASSERT_TRUE(MoveFileExW(u"C:\\Windows\\System32\\stale.dll", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  registry::RegKey runOnce;
  ASSERT_EQ(runOnce.Create(HKEY_LOCAL_MACHINE, service::kRunOnceKey), ERROR_SUCCESS);
  ASSERT_EQ(registry::SetString(runOnce.Get(), u"ZK-710", u"C:\\Windows\\System32\\zkmarker.EXE x"), ERROR_SUCCESS);
  runOnce.Close();
  const auto requests = setupsupport::RestartRequestFile();
  std::filesystem::create_directories(requests.parent_path());
  std::ofstream(requests) << "restart\n";

  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  // --help ends with 0 even with an extra argument after it, while -h and every other argument end
  // with 2.
  const Case cases[] = {{{"--help"}, 0}, {{"-h"}, 2}, {{"--now"}, 2}, {{"now"}, 2}, {{"--help", "x"}, 0}};
  for (const Case& c : cases) {
    // The trace names only the first argument, so both --help cases show the same label.
    SCOPED_TRACE(c.arguments.front());
    const auto result = Restart(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    // No case reaches the service step, whatever its exit status. The usage on standard output is
    // checked only for the exit-0 cases.
    EXPECT_EQ(result.output.find("services stopped"), std::string::npos) << result.output;
    if (c.exitCode == 0) {
      EXPECT_EQ(result.output.rfind("usage: zkrestart\n", 0), 0u) << result.output;
    }
  }
  // After all five runs the deletion is still pending, and the RunOnce value and the request file
  // are still there.
  EXPECT_TRUE(FileExists(u"C:\\Windows\\System32\\stale.dll"));
  EXPECT_TRUE(PendingValueExists());
  EXPECT_TRUE(std::filesystem::exists(requests));
  ASSERT_EQ(runOnce.Open(HKEY_LOCAL_MACHINE, service::kRunOnceKey), ERROR_SUCCESS);
  std::u16string left;
  EXPECT_EQ(registry::GetString(runOnce.Get(), u"ZK-710", left), ERROR_SUCCESS);
}

TEST_F(RestartTest, RunningServicesStopAndOnlyAutomaticOnesStartAgain) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  const std::u16string image = TestServiceImage();
  SC_HANDLE automatic = CreateServiceW(manager, u"AutoSvc", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                       SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
  SC_HANDLE demand = CreateServiceW(manager, u"DemandSvc", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                    SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr,
                                    nullptr, nullptr, nullptr);
  ASSERT_NE(automatic, nullptr);
  ASSERT_NE(demand, nullptr);
  // Only the demand-start service is running before the restart; the automatic one is stopped.
  ASSERT_TRUE(StartServiceW(demand, 0, nullptr));
  ASSERT_EQ(StateOf(demand), SERVICE_RUNNING);

  const auto result = Restart();
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("services stopped: 1"), std::string::npos) << result.output;
  EXPECT_EQ(StateOf(demand), SERVICE_STOPPED);
  // The tool stops the one running service and starts only the automatic one, which was not
  // running before.
  EXPECT_EQ(StateOf(automatic), SERVICE_RUNNING);

  SERVICE_STATUS status{};
  // Stops the service the tool started and waits for it to stop before its handles are closed.
  ControlService(automatic, SERVICE_CONTROL_STOP, &status);
  EXPECT_TRUE(AwaitProcessState([&] { return StateOf(automatic) == SERVICE_STOPPED; }));
  CloseServiceHandle(automatic);
  CloseServiceHandle(demand);
  CloseServiceHandle(manager);
}

}  // namespace
}  // namespace zk::test
