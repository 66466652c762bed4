// The program as a process: one instance only, and the message when
// neither printer access library is installed, after which it ends. The test
// acts on its windows through the remote test driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emulator/usb_printer.h"
#include "platform/windows/remote_driver.h"
#include "statusmonitor/start_up.h"
#include "tests/statusmonitor/printer_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/other_users.h"
#include "tests/support/temp_sysroot.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;

// The remote driver name the child serves, passed to it through the driver environment variable.
constexpr const char* kDriverName = "statusmonitor";
constexpr std::u16string_view kCaption = u"ZK-710ステータスモニタ";
constexpr char kSetpriv[] = "/usr/bin/setpriv";
// The uid StartAs runs the program under for the second user.
constexpr uid_t kOtherUser = 64037;

// The main window is the dialog with the program's caption that has control 1000.
bool IsMain(const driver::DialogView& d) { return d.caption == kCaption && d.Control(1000) != nullptr; }

class ProgramTest : public test::TempSysrootTest {
 protected:
  std::optional<test::ChildProcess> Start(std::vector<std::string> arguments, std::vector<std::string> environment = {},
                                          const std::string& driverName = kDriverName) {
    // The driver name is appended last, after any caller-given variables.
    environment.push_back(std::string(driver::kRemoteDriverVariable) + "=" + driverName);
    return test::ChildProcess::Start(ZK_STATUSMONITOR_PATH, arguments, {.environment = environment});
  }

  // The program started as the user `uid`.
  std::optional<test::ChildProcess> StartAs(uid_t uid, std::vector<std::string> environment,
                                            const std::string& driverName) {
    // setpriv sets the real and effective user and group to the same id and clears the
    // supplementary groups before running the program.
    const std::string id = std::to_string(uid);
    environment.push_back(std::string(driver::kRemoteDriverVariable) + "=" + driverName);
    return test::ChildProcess::Start(kSetpriv, {"--reuid=" + id, "--regid=" + id, "--clear-groups", ZK_STATUSMONITOR_PATH},
                                     {.environment = environment});
  }

  // The program's driver, once it serves one (a bound for a broken test).
  std::optional<driver::RemoteDriver> Connect(const std::string& driverName = kDriverName) {
    // Polls every 5 ms for up to 20 seconds and gives nullopt when no driver answers in that time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (auto connected = driver::RemoteDriver::Connect(driverName)) return connected;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

  // The first open dialog that `match` takes, once there is one.
  static std::optional<driver::DialogView> Await(driver::RemoteDriver& user,
                                                 const std::function<bool(const driver::DialogView&)>& match) {
    // match is called on every open dialog each round, so a caller may act on a dialog there, as
    // the tests do to answer the rights question.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      for (const auto& dialog : user.OpenDialogs()) {
        if (match(dialog)) return dialog;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }
};

TEST_F(ProgramTest, WithNeitherLibraryInstalledItSaysSoAndEndsOnOk) {
  // ZK_LIBDIR points at an empty folder, so neither access library is found.
  const std::filesystem::path empty = sysroot_.Path() / "no-libraries";
  std::filesystem::create_directories(empty);
  auto program = Start({}, {"ZK_LIBDIR=" + empty.string()});
  ASSERT_TRUE(program);
  auto user = Connect();
  ASSERT_TRUE(user);
  const auto box = Await(*user, [](const driver::DialogView& d) {
    return d.Text(kMessageBoxTextId) == kBothLibrariesMissingText;
  });
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, kCaption);
  // Nothing else comes up: no main window, no icon owner.
  EXPECT_EQ(user->OpenDialogs().size(), 1u);
  // OK ends the program.
  user->Press(box->handle, IDOK);
  const auto result = program->Wait(std::chrono::seconds(20));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0);
  EXPECT_TRUE(result->output.empty());
}

TEST_F(ProgramTest, ASecondInstanceEndsAtOnceAndTheFirstRunsOn) {
  std::string problem;
  auto printer = emu::UsbPrinter::Start({}, problem);
  ASSERT_TRUE(printer) << problem;
  // Only the USB libraries are installed, so start-up waits on no network search.
  const std::filesystem::path libraries = UsbOnlyLibraries(sysroot_.Path(), ZK_LIBRARY_DIR);
  const std::vector<std::string> environment{"ZK_LIBDIR=" + libraries.string()};
  auto first = Start({}, environment);
  ASSERT_TRUE(first);
  auto user = Connect();
  ASSERT_TRUE(user);
  const auto isMain = [](const driver::DialogView& d) { return d.caption == kCaption && d.Control(1000) != nullptr; };
  // A user without administrator rights is asked first.
  const auto shown = Await(*user, [&](const driver::DialogView& d) {
    // Any dialog whose text holds 権限 gets OK pressed, and the wait goes on until the main window
    // shows.
    if (d.Text(kMessageBoxTextId).find(u"権限") != std::u16string::npos) user->Press(d.handle, IDOK);
    return isMain(d);
  });
  ASSERT_TRUE(shown);

  // The second instance gets "-i" and is expected to end by itself with code 0 and no output,
  // while the first's main window is still found afterwards.
  auto second = Start({"-i"}, environment);
  ASSERT_TRUE(second);
  const auto secondResult = second->Wait(std::chrono::seconds(20));
  ASSERT_TRUE(secondResult);
  EXPECT_EQ(secondResult->exitCode, 0);
  EXPECT_TRUE(secondResult->output.empty());
  ASSERT_TRUE(Await(*user, isMain));

  first.reset();  // killed: closing is the in-process tests' part
  printer->Stop();
}

// Each user of a sysroot runs an instance of its own, whoever started
// first; a second instance of the same user still ends at once.
class EveryUsersInstance : public ProgramTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EveryUsersInstance, RunsBesideAnotherUsersAndTheSameUsersSecondEnds) {
  // The test needs root, setpriv, and a program other users may run; without any of them it is
  // skipped rather than failed.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  if (!std::filesystem::exists(kSetpriv)) GTEST_SKIP() << "setpriv is missing";
  if (!test::RunnableByOthers(ZK_STATUSMONITOR_PATH)) GTEST_SKIP() << "the build folder is closed to other users";
  std::string problem;
  auto printer = emu::UsbPrinter::Start({}, problem);
  ASSERT_TRUE(printer) << problem;
  const std::filesystem::path libraries = UsbOnlyLibraries(sysroot_.Path(), ZK_LIBRARY_DIR);
  // The sysroot is opened to every user so the program running as kOtherUser can use it.
  test::OpenToEveryUser(sysroot_.Path());
  const std::vector<std::string> environment{"ZK_LIBDIR=" + libraries.string()};
  const bool userFirst = GetParam();
  // Each user's instance serves its own driver name, so the two can be reached apart.
  const auto startRoot = [&] { return Start({}, environment, "statusmonitor-root"); };
  const auto startUser = [&] { return StartAs(kOtherUser, environment, "statusmonitor-user"); };
  // True once that driver answers and its main window shows, answering the rights question on the
  // way.
  const auto shows = [&](const std::string& driverName) {
    auto user = Connect(driverName);
    return user && Await(*user, [&](const driver::DialogView& d) {
             if (d.Text(kMessageBoxTextId).find(u"権限") != std::u16string::npos) user->Press(d.handle, IDOK);
             return IsMain(d);
           });
  };
  // The parameter picks whether the other user or root starts first; the second is expected to
  // come up as well.
  auto first = userFirst ? startUser() : startRoot();
  ASSERT_TRUE(first);
  ASSERT_TRUE(shows(userFirst ? "statusmonitor-user" : "statusmonitor-root"));
  auto second = userFirst ? startRoot() : startUser();
  ASSERT_TRUE(second);
  EXPECT_TRUE(shows(userFirst ? "statusmonitor-root" : "statusmonitor-user")) << "the second user's instance did not come up";

  // A third start by the same user as the first must end at once with code 0 and no output.
  auto again = userFirst ? startUser() : startRoot();
  ASSERT_TRUE(again);
  const auto ended = again->Wait(std::chrono::seconds(20));
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->exitCode, 0);
  EXPECT_TRUE(ended->output.empty());

  first.reset();
  second.reset();
  printer->Stop();
}

INSTANTIATE_TEST_SUITE_P(Orders, EveryUsersInstance, ::testing::Bool(),
                         [](const auto& row) { return std::string(row.param ? "UserFirst" : "RootFirst"); });

TEST_F(ProgramTest, ItsWindowsPictureIsWrittenOnceTheStatusTabShowsTheCounter) {
  std::string problem;
  emu::UsbOptions options;
  // The second counter is 7, the value the picture waits for in control 1117.
  options.setup.counters = {0, 7, 0, 0};
  auto printer = emu::UsbPrinter::Start(std::move(options), problem);
  ASSERT_TRUE(printer) << problem;
  const std::filesystem::path libraries = UsbOnlyLibraries(sysroot_.Path(), ZK_LIBRARY_DIR);
  auto program = Start({}, {"ZK_LIBDIR=" + libraries.string()});
  ASSERT_TRUE(program);
  const std::filesystem::path picture = sysroot_.Path() / "status-tab.png";
  // The shot tool waits up to 20 seconds until control 1117 is filled, answering the 権限 dialog,
  // then writes the picture.
  const auto shot = test::RunChild(ZKWINDOWSHOT_PATH, {kDriverName, "ZK-710ステータスモニタ", picture.string(), "--until",
                                                       "1117", "--confirm", "権限", "--wait", "20"});
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->exitCode, 0) << shot->output;
  std::ifstream in(picture, std::ios::binary);
  std::string signature(8, '\0');
  in.read(signature.data(), 8);
  // The first eight bytes are the standard PNG signature.
  EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
  // The counter the picture was waited for.
  auto user = Connect();
  ASSERT_TRUE(user);
  const auto main = Await(*user, [](const driver::DialogView& d) { return d.caption == kCaption && d.Control(1000); });
  ASSERT_TRUE(main);
  // The counter is shown with a leading space.
  EXPECT_EQ(main->Text(1117), u" 7");
  // WritePicture gives false when the target folder does not exist.
  EXPECT_FALSE(user->WritePicture(main->handle, sysroot_.Path() / "missing" / "x.png"));
  program.reset();
  printer->Stop();
}

}  // namespace
}  // namespace zk::statmon
