// Another local user's process holds every lock file of the USB library's
// shared section (any user may: the files are open to all), or took the
// section's name first with an object of its own. Root's commands and a
// fresh process of a third user still reach the printer, each lock costing a
// process at most one bounded wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/usb_printer.h"
#include "platform/clock/clock.h"
#include "platform/posix/shared_files.h"
#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/build_name.h"
#include "printeraccess/usblib/shared_section.h"
#include "printeraccess/usblib/target_state.h"
#include "printeraccess/usblib/usblib_exports.h"
#include "tests/support/child_process.h"
#include "tests/support/other_users.h"
#include "tests/support/quick_clock.h"
#include "tests/support/temp_sysroot.h"

namespace zk::usb {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kHolder = 64024;
constexpr uid_t kPrinting = 64025;
constexpr char kSetpriv[] = "/usr/bin/setpriv";

std::vector<std::string> As(uid_t user, const std::string& program, std::vector<std::string> arguments) {
  const std::string id = std::to_string(user);
  std::vector<std::string> line{"--reuid=" + id, "--regid=" + id, "--clear-groups", program};
  line.insert(line.end(), arguments.begin(), arguments.end());
  return line;
}

std::vector<std::string> LockFiles() {
  std::vector<std::string> files;
  for (const char* suffix : {".section.lock", ".section.users", ".marks.lock", ".log.lock"}) {
    files.push_back((sysroot::RunDirectory() / (BuildName() + suffix)).string());
  }
  return files;
}

class HeldSectionLocks : public test::TempSysrootTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run children as other users";
    if (!fs::exists(kSetpriv)) GTEST_SKIP() << "setpriv is missing";
    if (!test::RunnableByOthers(ZK_USB_PROBE_PATH) || !test::RunnableByOthers(ZK_USB_LOCK_HOLDER_PATH)) {
      GTEST_SKIP() << "the build folder is closed to other users";
    }
    std::string problem;
    printer_ = emu::UsbPrinter::Start({}, problem);
    ASSERT_TRUE(printer_) << problem;
  }

  void TearDown() override {
    if (input_[1] >= 0) ::close(input_[1]);
    if (holder_) { EXPECT_TRUE(holder_->Wait()); }
    if (input_[0] >= 0) ::close(input_[0]);
    if (printer_) printer_->Stop();
  }

  // The holder started as another user, holding all it was given.
  void Hold(std::vector<std::string> arguments) {
    test::OpenToEveryUser(sysroot_.Path());
    ASSERT_EQ(::pipe2(input_.data(), O_CLOEXEC), 0);
    test::ChildOptions options;
    options.standardInput = input_[0];
    auto started = test::ChildProcess::Start(kSetpriv, As(kHolder, ZK_USB_LOCK_HOLDER_PATH, std::move(arguments)), options);
    ASSERT_TRUE(started);
    holder_.emplace(std::move(*started));
    ASSERT_EQ(holder_->ReadLine(), "held");
  }

  // The printer's identity read by root, with the clock time it took.
  std::pair<ResultCode, std::uint64_t> ReadIdentity() {
    std::array<BYTE, 8> identity{};
    const std::uint64_t start = CurrentClock().TickMs();
    const ResultCode read = ZKCMD_ReadBuffer(0, 0, printer::kBufferModeData, printer::buffer::kIdentity,
                                             identity.data(), 0, static_cast<INT>(identity.size()));
    return {read, CurrentClock().TickMs() - start};
  }

  std::string ProbeAsAnotherUser() {
    const auto result = test::RunChild(kSetpriv, As(kPrinting, ZK_USB_PROBE_PATH, {}));
    return result ? result->output : "no result";
  }

  std::unique_ptr<emu::UsbPrinter> printer_;
  std::array<int, 2> input_{-1, -1};
  std::optional<test::ChildProcess> holder_;
};

TEST_F(HeldSectionLocks, RootsCommandsReachThePrinterAfterOneBoundedWait) {
  test::QuickClock clock;
  const ScopedClock scoped(clock);
  // Root's process maps the section first; the port manager serves a
  // printer once a scan has found it.
  INT host = -1;
  INT target = -1;
  ASSERT_EQ(ZKCMD_ScanPrinter(&host, &target), kResultSuccess);
  Hold(LockFiles());
  if (HasFatalFailure()) return;

  const auto [first, firstMs] = ReadIdentity();
  EXPECT_EQ(first, kResultSuccess);
  // One wait for the marks' lock, one for the log's.
  EXPECT_LE(firstMs, 2 * kSectionLockWaitMs + 200);
  const auto [second, secondMs] = ReadIdentity();
  EXPECT_EQ(second, kResultSuccess);
  EXPECT_LT(secondMs, kSectionLockWaitMs);
  EXPECT_EQ(printer_->Commands(usbcmd::kReadBuffer), 2u);
  // The mark still keeps two card commands apart.
  ASSERT_EQ(TakeTargetSlot(0, usbcmd::kMediumControl), kResultSuccess);
  EXPECT_EQ(TakeTargetSlot(0, usbcmd::kMediumControl), kResultTargetHeld);
  ReleaseTargetSlot(0);
}

// No process has the section mapped: the holder takes every lock whole, the
// one that tells whether a process is alone with the section too.
TEST_F(HeldSectionLocks, AnotherUsersFreshProcessReachesThePrinter) {
  for (const std::string& file : LockFiles()) ASSERT_TRUE(posix::OpenSharedFile(file)) << file;  // root's set-up
  Hold(LockFiles());
  if (HasFatalFailure()) return;
  EXPECT_EQ(ProbeAsAnotherUser(), "scan=0 host=0 target=0 identity=0\n");
  EXPECT_EQ(printer_->Commands(usbcmd::kReadBuffer), 1u);
}

// The section's name taken by another user's object, which no one else may
// open: a user's process maps a section of the user's own and prints.
TEST_F(HeldSectionLocks, ASectionNameTakenByAnotherUserIsPassedOver) {
  Hold({"--section", SectionName()});
  if (HasFatalFailure()) return;
  EXPECT_EQ(ProbeAsAnotherUser(), "scan=0 host=0 target=0 identity=0\n");
  EXPECT_EQ(printer_->Commands(usbcmd::kReadBuffer), 1u);
}

}  // namespace
}  // namespace zk::usb
