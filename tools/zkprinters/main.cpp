// zkprinters: the printers window of the current sysroot ($ZK_ROOT); on the
// desktop with ZK_DESKTOP=1, headless otherwise, and served to another
// process with ZK_UI_DRIVER.
#include "platform/desktop/ui_hosts.h"
#include "platform/process/program_usage.h"
#include "tools/zkprinters/printers_window.h"

namespace {

constexpr zk::process::ProgramUsage kUsage{
    "zkprinters",
    "usage: zkprinters\n"
    "Shows the printers window of the sysroot $ZK_ROOT: its printers and ports, adding, configuring\n"
    "and deleting ports and the driver's sheets; until the window is closed. With ZK_DESKTOP=1 on the\n"
    "display, headless otherwise (ZK_UI_DRIVER=NAME serves it to another process).\n"
    "Exit status 0 closed, 1 the window could not be shown (on no display with ZK_DESKTOP=1 too),\n"
    "2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto done = zk::process::TakeNoArguments(kUsage, argc, argv)) return *done;
  const auto hosts = zk::desktop::StartUiHosts();
  if (!hosts) return 1;
  return zk::printers::ShowPrintersWindow(nullptr) == -1 ? 1 : 0;
}
