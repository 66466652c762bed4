// zkprinters: the printers window of the current sysroot ($ZK_ROOT); on the
// desktop with ZK_DESKTOP=1, headless otherwise.
#include "platform/desktop/desktop_host.h"
#include "tools/zkprinters/printers_window.h"

int main() {
  const auto host = zk::desktop::DesktopHost::StartFromEnvironment();
  return zk::printers::ShowPrintersWindow(nullptr) == -1 ? 1 : 0;
}
