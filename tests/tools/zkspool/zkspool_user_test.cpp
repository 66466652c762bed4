// zkspool run by an ordinary user of a sysroot root set up: what only the
// administrator may change is refused in the system's words ("Access is
// denied."), never with a success's words; a sysroot the user cannot enter
// is told, naming the folder.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/net_settings.h"
#include "platform/spooler/printer_admin.h"
#include "platform/win32/errors.h"
#include "tests/support/child_process.h"
#include "tests/support/other_users.h"
#include "tests/support/temp_sysroot.h"

namespace zk::spooler {
namespace {

constexpr uid_t kUser = 64041;

class ZkspoolUserTest : public test::TempSysrootTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    if (!std::filesystem::exists(test::kSetpriv)) GTEST_SKIP() << "setpriv is missing";
    if (!test::RunnableByOthers(ZKSPOOL_PATH)) GTEST_SKIP() << "the build folder is closed to other users";
  }

  // zkspool as the user, on sysroot `root`; its standard error is kept in
  // the test's own sysroot.
  test::ChildSaid AsUser(const std::filesystem::path& root, const std::vector<std::string>& arguments) {
    const auto [program, line] = test::AsUser(kUser, ZKSPOOL_PATH, arguments);
    const auto said = test::RunChildKeepingError(program, line, sysroot_.Path() / "stderr.txt",
                                                 {.environment = {"ZK_ROOT=" + root.string()}});
    EXPECT_TRUE(said.has_value()) << "zkspool did not start or end";
    return said.value_or(test::ChildSaid{});
  }
};

TEST_F(ZkspoolUserTest, AMachineSettingChangedByAUserIsRefusedAsAccessDenied) {
  // Set up by root: a driver, a printer, the ports file.
  DriverSetup driver;
  driver.name = u"ZK Card Driver";
  ASSERT_EQ(AddPrinterDriver(driver), ERROR_SUCCESS);
  PrinterSetup printer;
  printer.name = u"Card Printer";
  printer.driver = driver.name;
  ASSERT_EQ(AddPrinter(printer), ERROR_SUCCESS);
  ASSERT_TRUE(net::SetNetSettings(net::NetSettings{}));
  test::OpenToEveryUser(sysroot_.Path());

  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"set-net-ports", "--tcp", "9200"}, "zkspool: set-net-ports failed: error 5: Access is denied."},
      {{"add-printer", "Mine", "--driver", "ZK Card Driver"}, "zkspool: add-printer failed: error 5: Access is denied."},
      {{"keep-printed", "Card Printer", "on"}, "zkspool: keep-printed failed: error 5: Access is denied."},
      {{"delete-printer", "Card Printer"}, "zkspool: delete-printer failed: error 5: Access is denied."},
      {{"add-driver", "Other Driver"}, "zkspool: add-driver failed: error 5: Access is denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const test::ChildSaid said = AsUser(sysroot_.Path(), c.arguments);
    EXPECT_EQ(said.exitCode, 1) << said.error;
    EXPECT_NE(said.error.find(c.said), std::string::npos) << said.error;
    EXPECT_EQ(said.error.find("completed successfully"), std::string::npos) << said.error;
  }
  EXPECT_EQ(net::CurrentNetSettings(), net::NetSettings{});
  EXPECT_EQ(ListPrinters(), std::vector<std::u16string>{u"Card Printer"});
}

// A sysroot made with mktemp -d is 0700: a user who cannot enter it, or a
// folder above it, is told so, the folder named, and the command fails
// rather than list an empty machine.
TEST_F(ZkspoolUserTest, ASysrootTheUserCannotEnterIsToldNamingTheFolder) {
  const auto inner = sysroot_.Path() / "inner";
  std::filesystem::create_directories(inner);
  ::chmod(inner.c_str(), 0755);
  const struct {
    const char* name;
    std::filesystem::path root;
    std::string said;
  } cases[] = {
      {"the sysroot itself", sysroot_.Path(),
       "zkspool: the sysroot " + sysroot_.Path().string() + ": this user cannot enter the folder " +
           sysroot_.Path().string() + " (mode 0700, owner root); its owner lets every user in with chmod 0755"},
      {"a folder above it", inner,
       "zkspool: the sysroot " + inner.string() + ": this user cannot enter the folder " + sysroot_.Path().string() +
           " (mode 0700, owner root)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(sysroot_.Path().c_str(), 0700), 0);
    for (const char* command : {"list", "list-ports"}) {
      const test::ChildSaid said = AsUser(c.root, {command});
      EXPECT_EQ(said.error.rfind(c.said + "\n", 0), 0u) << command << ": " << said.error;
      EXPECT_EQ(said.exitCode, 1) << command << ": " << said.output;
    }
  }
  // Once open to every user, nothing is said.
  ASSERT_EQ(::chmod(sysroot_.Path().c_str(), 0755), 0);
  const test::ChildSaid said = AsUser(sysroot_.Path(), {"list"});
  EXPECT_EQ(said.exitCode, 0) << said.error;
  EXPECT_EQ(said.error, "");
}

}  // namespace
}  // namespace zk::spooler
