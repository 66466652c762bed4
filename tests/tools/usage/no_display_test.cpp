// Every program that shows windows, asked for the desktop (ZK_DESKTOP=1) on
// no display, says so on standard error and ends with its failure code:
// headless, its window would wait for a user no one can be.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

namespace zk::test {
namespace {

// Far past a program's start under the sanitizers, far short of a hang.
constexpr std::chrono::milliseconds kEndsWithin{15000};

struct WindowProgram {
  const char* name;
  const char* path;
  std::vector<std::string> arguments;  // as the README starts it
  int failureCode;
};

const WindowProgram kPrograms[] = {
    {"zkprinters", ZKPRINTERS_PATH, {}, 1},
    {"zksetup", ZKSETUP_PATH, {"C:\\pkg\\ZKSetupW64.DLL"}, 2},
    {"zksetup -u", ZKSETUP_PATH, {"-u", "C:\\pkg\\ZKSetupW64.DLL"}, 2},
    {"install", ZKINSTALLER_PATH, {}, 1},
    {"install /r", ZKINSTALLER_PATH, {"/r"}, 1},
    {"zkcardapp --setup", ZKCARDAPP_PATH, {"--setup"}, 1},
    {"ZK710StatusMonitor", ZK710STATUSMONITOR_PATH, {}, 1},
    {"zkoptuihost", ZKOPTUIHOST_PATH, {}, 1},
    {"TKW10PM_SV64 -uimanage", TKW10PM_SV64_PATH, {"-uimanage"}, 1},
    {"zkspool add-port-ui", ZKSPOOL_PATH, {"add-port-ui", "ZK-710U Port"}, 1},
    {"zkspool configure-port-ui", ZKSPOOL_PATH, {"configure-port-ui", "USB:Unit1"}, 1},
    {"zkspool delete-port-ui", ZKSPOOL_PATH, {"delete-port-ui", "USB:Unit1"}, 1},
};

struct NoDisplay {
  std::string variable;  // DISPLAY's change
  std::string told;      // what the program says of it
};

// DISPLAY unset, and naming a display no server serves.
const NoDisplay kNoDisplays[] = {
    {"DISPLAY", "DISPLAY is not set"},
    {"DISPLAY=:64121", "DISPLAY=:64121"},
};

class NoDisplayTest : public TempSysrootTest {};

TEST_F(NoDisplayTest, AskedForTheDesktopOnNoDisplayEveryWindowProgramSaysSoAndEnds) {
  for (const NoDisplay& display : kNoDisplays) {
    for (const WindowProgram& program : kPrograms) {
      SCOPED_TRACE(std::string(program.name) + " with " + display.variable);
      const auto said = RunChildKeepingError(
          program.path, program.arguments, sysroot_.Path() / "stderr.txt",
          {.environment = {"ZK_DESKTOP=1", display.variable, "WAYLAND_DISPLAY", "ZK_UI_DRIVER"}}, kEndsWithin);
      if (!said) {
        ADD_FAILURE() << "did not end";
        continue;
      }
      EXPECT_EQ(said->exitCode, program.failureCode) << said->output << said->error;
      EXPECT_NE(said->error.find("ZK_DESKTOP=1 asks for the display (" + display.told + "), but the display cannot be opened"),
                std::string::npos)
          << said->error;
    }
  }
}

}  // namespace
}  // namespace zk::test
