// zkprinters: the printers window of the current sysroot ($ZK_ROOT); on the
// desktop with ZK_DESKTOP=1, headless otherwise, and served to another
// process with ZK_UI_DRIVER.
#include "platform/desktop/ui_hosts.h"
#include "tools/zkprinters/printers_window.h"

int main() {
  const auto hosts = zk::desktop::StartUiHosts();
  return zk::printers::ShowPrintersWindow(nullptr) == -1 ? 1 : 0;
}
