// A user without rights of their own reaches the USB printer that a
// process of the system's account serves: the device socket and the busy
// marks the library shares are open to every local user of the machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "emulator/usb_printer.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/target_state.h"
#include "tests/support/child_process.h"
#include "tests/support/other_users.h"
#include "tests/support/temp_sysroot.h"

namespace zk::usb {
namespace {

// A host user without an account.
constexpr uid_t kOrdinaryUser = 61003;
constexpr char kSetpriv[] = "/usr/bin/setpriv";

struct AccessCase {
  const char* name;
  bool markHeld;  // by a card command of this process
  std::string seen;
};

class UserAccess : public test::TempSysrootTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(UserAccess, AnOrdinaryUserFindsAndReadsThePrinterAndSeesItsBusyMark) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  if (!std::filesystem::exists(kSetpriv)) GTEST_SKIP() << "setpriv is missing";
  if (!test::RunnableByOthers(ZK_USB_PROBE_PATH)) GTEST_SKIP() << "the build folder is closed to other users";
  std::string problem;
  auto printer = emu::UsbPrinter::Start({}, problem);
  ASSERT_TRUE(printer) << problem;
  // The section's files made by this process first, as the system's account.
  ASSERT_EQ(IsTargetBusy(0), kResultSuccess);
  if (GetParam().markHeld) {
    ASSERT_EQ(TakeTargetSlot(0, usbcmd::kMediumControl), kResultSuccess);
  }
  test::OpenToEveryUser(sysroot_.Path());

  const std::string id = std::to_string(kOrdinaryUser);
  const auto result = test::RunChild(kSetpriv, {"--reuid=" + id, "--regid=" + id, "--clear-groups", ZK_USB_PROBE_PATH});
  if (GetParam().markHeld) ReleaseTargetSlot(0);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0);
  EXPECT_EQ(result->output, GetParam().seen + "\n");
  EXPECT_EQ(printer->Commands(usbcmd::kReadBuffer), GetParam().markHeld ? 0u : 1u);
  printer->Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Marks, UserAccess,
    ::testing::Values(AccessCase{"free", false, "scan=0 host=0 target=0 identity=0"},
                      // A held mark answers the identity read try again, and
                      // the scan takes it for a printer that is there.
                      AccessCase{"held", true, "scan=0 host=0 target=0 identity=3"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zk::usb
