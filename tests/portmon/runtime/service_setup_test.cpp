// The manager service's set-up with real processes: the manager program's
// -install and -remove switches (the per-user instances and their listener
// hosts ended with the service), removals of a missing and of a stubborn
// service, and the product key.
#include "platform/clock/fake_clock.h"
#include "platform/osversion/osversion.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/win32/errors.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/service_setup.h"
#include "product/product_build.h"
#include "tests/platform/service/service_fixture.h"
#include "tests/portmon/optionui/listener_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/sysroot_processes.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zk::test {
namespace {

const std::u16string kService(product::CurrentBuild().runtime.serviceName);
const std::u16string kPipe(product::CurrentBuild().runtime.registrationPipe);

class SetupTest : public TempSysrootTest {
 protected:
  void SetUp() override {
    manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_TRUE(CouInitLibrary());
  }
  void TearDown() override {
    // Whatever a failed test left running stops.
    StopLeftOver(manager_, kService.c_str());
    CloseServiceHandle(manager_);
    // Installing started the per-user instance: the session ends with the test.
    service::LogOffUser();
  }

  static std::optional<std::u16string> RunValue() {
    registry::RegKey run;
    std::u16string value;
    if (run.Open(HKEY_LOCAL_MACHINE, service::kRunKey, KEY_READ) != 0 ||
        registry::GetString(run.Get(), kService, value) != 0) {
      return std::nullopt;
    }
    return value;
  }
  static void SetRunValue(const std::u16string& value) {
    registry::RegKey run;
    ASSERT_EQ(run.Create(HKEY_LOCAL_MACHINE, service::kRunKey, KEY_ALL_ACCESS), 0);
    ASSERT_EQ(registry::SetString(run.Get(), kService, value), 0);
  }
  static std::vector<std::u16string> NullPipes() {
    registry::RegKey key;
    std::vector<std::u16string> pipes;
    if (key.Open(HKEY_LOCAL_MACHINE, service::kLanmanParametersKey, KEY_READ) == 0) {
      registry::GetMultiString(key.Get(), service::kNullSessionPipesValue, pipes);
    }
    return pipes;
  }
  static void SetNullPipes(const std::vector<std::u16string>& pipes) {
    registry::RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, service::kLanmanParametersKey, KEY_ALL_ACCESS), 0);
    ASSERT_EQ(registry::SetMultiString(key.Get(), service::kNullSessionPipesValue, pipes), 0);
  }
  static std::optional<ChildResult> Manager(const std::string& command) {
    return RunChild(ZK_MANAGER_PATH, {command});
  }
  // The manager program's per-user instances and the listener hosts they
  // started, running in this sysroot.
  static std::size_t UserInstances() {
    const auto managers = SysrootProcessesRunning(ZK_MANAGER_PATH);
    return static_cast<std::size_t>(std::ranges::count_if(managers, [](const std::vector<std::string>& arguments) {
      return std::ranges::find(arguments, "-uimanage") != arguments.end();
    }));
  }
  static std::size_t ListenerHosts() { return SysrootProcessesRunning(ZK_LISTENER_HOST_PATH).size(); }
  static std::size_t ManagerProcesses() { return SysrootProcessesRunning(ZK_MANAGER_PATH).size(); }

  std::u16string Value(std::u16string_view name) {
    registry::RegKey key;
    std::u16string value;
    key.Open(HKEY_LOCAL_MACHINE, std::u16string(service::kServicesKey) + u"\\" + kService, KEY_READ);
    registry::GetString(key.Get(), name, value);
    return value;
  }

  SC_HANDLE manager_ = nullptr;
};

TEST_F(SetupTest, InstallRunsTheServiceAndRemoveTakesItAway) {
  SetNullPipes({u"other", kPipe, u"last"});
  const auto installed = Manager("-install");
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->exitCode, 0);
  const std::u16string image = u"\"" + sysroot::SystemDirectory() + u"\\" +
                               std::u16string(product::CurrentBuild().files.managerProgramX64) + u".EXE\"";
  EXPECT_EQ(Value(u"ImagePath"), image);
  EXPECT_EQ(RunValue(), image + u" -uimanage");
  registry::RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, std::u16string(service::kServicesKey) + u"\\" + kService, KEY_READ), 0);
  DWORD start = 0;
  DWORD sidType = 0;
  std::vector<std::u16string> privileges;
  EXPECT_EQ(registry::GetDword(key.Get(), u"Start", start), 0);
  EXPECT_EQ(start, SERVICE_AUTO_START);
  EXPECT_EQ(registry::GetDword(key.Get(), u"ServiceSidType", sidType), 0);
  EXPECT_EQ(sidType, SERVICE_SID_TYPE_UNRESTRICTED);
  EXPECT_EQ(registry::GetMultiString(key.Get(), u"RequiredPrivileges", privileges), 0);
  EXPECT_EQ(privileges.size(), 6u);
  SC_HANDLE service = OpenServiceW(manager_, kService.c_str(), SERVICE_QUERY_STATUS);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(StateOf(service), SERVICE_RUNNING);
  CloseServiceHandle(service);

  // Installing also started the per-user instance for the present session.
  EXPECT_TRUE(AwaitProcessState([] { return UserInstances() == 1; }));

  const auto again = Manager("-install");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->exitCode, 1) << "an existing service stays as it is";

  const auto removed = Manager("-remove");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->exitCode, 0);
  EXPECT_TRUE(ServiceGone(manager_, kService.c_str()));
  EXPECT_EQ(RunValue(), std::nullopt);
  EXPECT_EQ(NullPipes(), (std::vector<std::u16string>{u"other", u"last"}));
  EXPECT_EQ(UserInstances(), 0u) << "the instance ends with the service";
}

TEST_F(SetupTest, RemoveEndsTheUserInstancesAndTheirListenerHosts) {
  ASSERT_EQ(Manager("-install")->exitCode, 0);
  // One instance from the installation, one more as a user logs on.
  ASSERT_EQ(service::LogOnUser(), 1);
  ASSERT_TRUE(AwaitProcessState([] { return UserInstances() == 2 && ListenerHosts() == 2; }));
  const auto poll = Question(optui::RequestCommand::kPoll, 1, 0, u"P");
  ASSERT_TRUE(AwaitProcessState([&] { return SendRequest(poll).ok; })) << "a listener answers";

  const auto removed = Manager("-remove");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->exitCode, 0);
  // Ended before -remove returns, the hosts before the instances that wait for them.
  EXPECT_EQ(UserInstances(), 0u);
  EXPECT_EQ(ListenerHosts(), 0u);
  EXPECT_TRUE(AwaitProcessState([] { return ManagerProcesses() == 0; })) << "the service's process ends too";
  {
    // A manager service of the same name finds no listener to ask.
    auto manager = StartManager();
    ASSERT_TRUE(manager);
    const auto sent = SendRequest(poll);
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.code, rt::kNotDelivered);
  }
  const auto again = Manager("-remove");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->exitCode, 0);
  EXPECT_EQ(again->output, "");
}

TEST_F(SetupTest, RemovingAMissingServiceSucceedsAndTouchesNothing) {
  SetRunValue(u"kept");
  SetNullPipes({kPipe});
  EXPECT_TRUE(CouSetupService(FALSE));
  EXPECT_EQ(RunValue(), u"kept");
  EXPECT_EQ(NullPipes(), std::vector<std::u16string>{kPipe});
}

TEST_F(SetupTest, AServiceThatWillNotStopIsDeletedWhenItStops) {
  const std::u16string image = TestServiceImage(u"-stubborn");
  SC_HANDLE service = CreateServiceW(manager_, kService.c_str(), nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                     SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  ASSERT_TRUE(StartServiceW(service, 0, nullptr));
  SetRunValue(u"run");
  {
    // The ten seconds and the 51 tries pass on the test's clock.
    FakeClock clock;
    ScopedClock scoped(clock);
    EXPECT_FALSE(CouSetupService(FALSE)) << "still there after the last try";
  }
  EXPECT_EQ(StateOf(service), SERVICE_STOP_PENDING);
  EXPECT_EQ(RunValue(), std::nullopt);
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(service, kReallyStop, &status));
  EXPECT_TRUE(AwaitProcessState([&] { return ServiceGone(manager_, kService.c_str()); }));
  CloseServiceHandle(service);
}

TEST_F(SetupTest, OlderSystemsGetNoPrivileges) {
  os::OsVersion xp;
  xp.major = 5;
  xp.minor = 1;
  ASSERT_TRUE(os::SetOsVersion(xp));
  ASSERT_TRUE(CouSetupService(TRUE));
  EXPECT_TRUE(AwaitProcessState([] { return UserInstances() == 1; }));
  registry::RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, std::u16string(service::kServicesKey) + u"\\" + kService, KEY_READ), 0);
  std::vector<std::u16string> privileges;
  EXPECT_EQ(registry::GetMultiString(key.Get(), u"RequiredPrivileges", privileges), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(CouSetupService(FALSE));
  EXPECT_TRUE(ServiceGone(manager_, kService.c_str()));
  EXPECT_EQ(UserInstances(), 0u);
}

TEST_F(SetupTest, TheProductKeyIsMadeTwiceAndRemovedWithItsKit) {
  const std::u16string kit = u"Software\\" + std::u16string(product::CurrentBuild().runtime.kitName);
  registry::RegKey key;
  EXPECT_TRUE(CouPMSetupRegistry(TRUE, nullptr));
  EXPECT_TRUE(CouPMSetupRegistry(TRUE, nullptr));
  EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, kit + u"\\" + kService, KEY_READ), 0);
  EXPECT_TRUE(CouPMSetupRegistry(TRUE, u"Other"));
  EXPECT_FALSE(CouPMSetupRegistry(FALSE, nullptr)) << "another product's key remains";
  EXPECT_NE(key.Open(HKEY_LOCAL_MACHINE, kit + u"\\" + kService, KEY_READ), 0);
  EXPECT_TRUE(CouPMSetupRegistry(FALSE, u"Other"));
  EXPECT_NE(key.Open(HKEY_LOCAL_MACHINE, kit, KEY_READ), 0);
}

TEST_F(SetupTest, TheNullPipeListNeedsItsKey) {
  EXPECT_FALSE(CouUnsetupNullPipe(kPipe.c_str()));
  EXPECT_EQ(RtouGetLastError(), rt::kSystemCallFailed);
  SetNullPipes({u"a", kPipe, kPipe});
  EXPECT_TRUE(CouUnsetupNullPipe(kPipe.c_str()));
  EXPECT_EQ(NullPipes(), (std::vector<std::u16string>{u"a", kPipe})) << "the first entry only";
  EXPECT_TRUE(CouUnsetupNullPipe(u"not listed"));
}

}  // namespace
}  // namespace zk::test
