// Every local user of the machine prints: a sysroot set up by root (driver,
// monitors, a TCP/IP and a USB port, a printer on each), then the sample
// card application run at once by two users without rights of their own
// and by root, on both printers, to the emulated printers. Every card must
// come out, and one user's job files must stay out of another's reach; a
// user's job asks its question as anyone's does, and a job that cannot keep
// its files safe fails without printing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/printer_conditions.h"
#include "emulator/usb_printer.h"
#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "portmon/optionui/listener_templates.h"
#include "printeraccess/netlib/request_messages.h"
#include "product/product_build.h"
#include "tests/demo/printer_setup_steps.h"
#include "tests/portmon/monitor/installed_names.h"
#include "tests/portmon/optionui/listener_session.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/other_users.h"
#include "tests/support/temp_sysroot.h"

namespace zk::demo::every_user {
namespace {

namespace fs = std::filesystem;
using namespace portmon::test::installed;

// Host users without an account.
constexpr uid_t kFirstUser = 61003;
constexpr uid_t kSecondUser = 61004;
// A bound for a broken run on a slow machine, never a delay.
constexpr auto kLimit = std::chrono::seconds(240);

bool Succeeds(uid_t user, const std::string& program, std::vector<std::string> arguments) {
  auto [path, line] = test::AsUser(user, program, std::move(arguments));
  const posix::UniqueFd quiet(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  test::ChildOptions options;
  options.standardError = quiet.Get();
  const auto result = test::RunChild(path, line, options);
  return result && result->exitCode == 0;
}

// The files `user` owns in the spool folder and in the temporary folder.
std::vector<fs::path> JobFiles(uid_t user) {
  std::vector<fs::path> files;
  for (const auto& folder : {sysroot::SpoolDirectory(), sysroot::TempDirectory()}) {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(*sysroot::HostPath(folder), error)) {
      struct stat info {};
      if (::lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == user) {
        files.push_back(entry.path());
      }
    }
  }
  return files;
}

class EveryUserPrintsTest : public test::TempSysrootTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run programs as other users";
    if (!fs::exists(test::kSetpriv)) GTEST_SKIP() << "setpriv is missing";
    if (!test::RunnableByOthers(ZKCARDAPP_PATH)) GTEST_SKIP() << "the build folder is closed to other users";
  }

  struct Printer {
    std::string name;
    emu::PrinterState* state;
    fs::path images;
  };

  // Both emulated printers and root's set-up of a printer on each.
  void StartPrinters() {
    emu::PrinterOptions netOptions;
    netOptions.setup.ribbonKind = emu::ribbon::kYmckUv;  // the overlay panel the card needs
    std::string problem;
    net_ = test::StartSettingsPrinter(netOptions, problem);
    ASSERT_TRUE(net_) << problem;
    emu::UsbOptions usbOptions;
    usbOptions.setup.ribbonKind = emu::ribbon::kYmckUv;
    usb_ = emu::UsbPrinter::Start(std::move(usbOptions), problem);
    ASSERT_TRUE(usb_) << problem;
    SetUpPrinters();
    printers_ = {{"ZK-710 Office", &net_->State(), sysroot_.Path() / "printed-net"},
                 {"ZK-710 Desk", &usb_->State(), sysroot_.Path() / "printed-usb"}};
    for (const Printer& printer : printers_) printer.state->SetImageFolder(printer.images);
  }

  // Root's set-up, as the setup wizard does it with the same calls.
  void SetUpPrinters() {
    Ok(ZKSPOOL_PATH, {"add-driver", kDriver, "--driver-file", kDriverFile, "--copy-from", ZK_DRIVER_BUILD_DIR});
    Ok(ZKSPOOL_PATH, {"add-monitor", kMonitor, "--library", kMonitorFile});
    Ok(ZKSPOOL_PATH, {"add-monitor", kUsbMonitor, "--library", kUsbMonitorFile});
    Ok(ZKSPOOL_PATH, {"add-port", kMonitor, "ZKNET1", "--type", "printer", "--address", "127.0.0.1"});
    Ok(ZKSPOOL_PATH, {"add-port", kUsbMonitor, "USB001", "--type", "printer", "--usb", "0/0"});
    AddPrinter("ZK-710 Office", "ZKNET1");
    AddPrinter("ZK-710 Desk", "USB001");
    // The folder mkdtemp made stands for a machine's own: searchable, as a
    // sysroot folder made by hand is. Nothing inside it is touched.
    fs::permissions(sysroot_.Path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  }

  std::unique_ptr<emu::NetworkPrinter> net_;
  std::unique_ptr<emu::UsbPrinter> usb_;
  std::vector<Printer> printers_;
};

TEST_F(EveryUserPrintsTest, TwoUsersAndRootPrintAtOnceOnBothPrinters) {
  StartPrinters();
  if (HasFatalFailure() || IsSkipped()) return;
  struct Program {
    uid_t user;
    const Printer* printer;
    test::ChildProcess process;
  };
  std::vector<Program> programs;
  for (const uid_t user : {kFirstUser, kSecondUser, uid_t{0}}) {
    for (const Printer& printer : printers_) {
      auto [path, line] = test::AsUser(user, ZKCARDAPP_PATH, {"--printer", printer.name});
      auto process = test::ChildProcess::Start(path, line);
      ASSERT_TRUE(process) << printer.name;
      programs.push_back({user, &printer, std::move(*process)});
    }
  }
  for (Program& program : programs) {
    const auto ended = program.process.Wait(kLimit);
    ASSERT_TRUE(ended) << program.user << " on " << program.printer->name;
    EXPECT_EQ(ended->exitCode, 0) << program.user << " on " << program.printer->name << "\n" << ended->output;
  }
  for (const Printer& printer : printers_) {
    EXPECT_EQ(CardsPrinted(printer.images), 3u) << printer.name;
  }
  const auto spool = sysroot::HostPath(sysroot::SpoolDirectory());
  ASSERT_TRUE(spool);
  EXPECT_TRUE(fs::is_empty(*spool)) << "the spool folder is not empty";
}

// The printer's question for a job of a user without rights of their own
// reaches that user at the desktop, on either printer; Retry prints it.
TEST_F(EveryUserPrintsTest, AUsersJobAsksWhenTheDoorOpensAndPrintsOnRetry) {
  StartPrinters();
  if (HasFatalFailure() || IsSkipped()) return;
  // The service is the system's; the user at the desktop, whose session's
  // instance shows the question, is the one who prints.
  test::ListenerSession listener;
  auto service = test::StartManager();
  ASSERT_TRUE(service);
  listener.manager.emplace(std::move(*service));
  auto [program, arguments] = test::AsUser(kFirstUser, ZK_MANAGER_PATH, {"-uimanage"});
  auto instance = test::StartServing(program, arguments, "listening as",
                                     {std::string(windows::driver::kRemoteDriverVariable) + "=every-user"});
  ASSERT_TRUE(instance) << "the user's instance did not start the listener";
  listener.session.emplace(std::move(*instance));
  listener.user = windows::driver::RemoteDriver::Connect("every-user");
  ASSERT_TRUE(listener.user) << "the listener's host serves no test driver";
  for (const Printer& printer : printers_) {
    SCOPED_TRACE(printer.name);
    printer.state->ScriptCondition(
        {static_cast<std::uint8_t>(net::DeviceCommand::kPrintOnFilm), 1, emu::condition::kDoorOpen, 1});
    auto [path, line] = test::AsUser(kFirstUser, ZKCARDAPP_PATH, {"--printer", printer.name});
    auto process = test::ChildProcess::Start(path, line);
    ASSERT_TRUE(process);
    std::vector<windows::driver::DialogView> open;
    const auto limit = std::chrono::steady_clock::now() + kLimit;
    while ((open = listener.user->OpenDialogs()).empty() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(open.size(), 1u) << "no question was asked";
    // The job waits on its question, its files in place: the other user
    // sees the job's record in the queue, but reads no job data and
    // removes nothing.
    const auto files = JobFiles(kFirstUser);
    EXPECT_EQ(files.size(), 4u);  // the job's data and record, the card's two temporary files
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.string());
      const bool record = file.extension() == ".SHD";
      EXPECT_EQ(Succeeds(kSecondUser, "/bin/cat", {file.string()}), record);
      EXPECT_FALSE(Succeeds(kSecondUser, "/bin/rm", {"-f", file.string()}));
      EXPECT_TRUE(fs::exists(file));
    }
    ASSERT_TRUE(listener.user->Press(open[0].handle, optionui::kRetryButton));
    const auto ended = process->Wait(kLimit);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exitCode, 0) << ended->output;
    EXPECT_EQ(CardsPrinted(printer.images), 1u);
  }
}

// Another user took the names of a user's own monitor folders before the
// user's first job: a folder open to all in the TCP/IP monitor's, a link to
// a folder of theirs in the USB monitor's. The user's jobs print on both
// printers from fresh folders of the user's own; nothing lands in the other
// user's.
TEST_F(EveryUserPrintsTest, AUsersFolderNamesTakenByAnotherArePassedOverAndTheJobsPrint) {
  StartPrinters();
  if (HasFatalFailure() || IsSkipped()) return;
  constexpr uid_t kSquatter = 64021;
  constexpr uid_t kPrinting = 64022;
  const fs::path temp = *sysroot::HostPath(sysroot::TempDirectory());
  const auto shared = [&](std::u16string_view prefix) { return temp / (text::Narrow(prefix) + "JOBS"); };
  const fs::path takenFolder = shared(product::CurrentBuild().tcpIp.tempFilePrefix) / std::to_string(kPrinting);
  const fs::path takenLink = shared(product::CurrentBuild().usb.tempFilePrefix) / std::to_string(kPrinting);
  const fs::path theirs = shared(product::CurrentBuild().usb.tempFilePrefix) / "theirs";
  ASSERT_TRUE(Succeeds(kSquatter, "/bin/mkdir", {"-m", "777", takenFolder.string(), theirs.string()}));
  ASSERT_TRUE(Succeeds(kSquatter, "/bin/ln", {"-s", theirs.string(), takenLink.string()}));

  for (const Printer& printer : printers_) {
    auto [path, line] = test::AsUser(kPrinting, ZKCARDAPP_PATH, {"--printer", printer.name});
    const auto printed = test::RunChild(path, line);
    ASSERT_TRUE(printed) << printer.name;
    EXPECT_EQ(printed->exitCode, 0) << printer.name << "\n" << printed->output;
    EXPECT_EQ(CardsPrinted(printer.images), 1u) << printer.name;
  }
  EXPECT_TRUE(fs::is_empty(takenFolder));
  EXPECT_TRUE(fs::is_empty(theirs));
  EXPECT_TRUE(fs::is_symlink(takenLink));
}

}  // namespace
}  // namespace zk::demo::every_user
