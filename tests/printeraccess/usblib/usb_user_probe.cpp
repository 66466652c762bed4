// Uses the USB printer of the sysroot ($ZK_ROOT) as a process of its own
// would (the status monitor of a user without rights of their own, say):
// scans for the printer and reads its identity through the USB library, and
// prints "scan=R host=H target=T identity=R". Its waits pass at once (a
// test's quick clock).
#include <array>
#include <cstdio>

#include "tests/support/quick_clock.h"

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/usblib/usblib_exports.h"

int main() {
  zk::test::QuickClock clock;
  const zk::ScopedClock scoped(clock);
  INT host = -1;
  INT target = -1;
  const std::int32_t scan = ZKCMD_ScanPrinter(&host, &target);
  std::array<BYTE, 8> identity{};
  const std::int32_t read = ZKCMD_ReadBuffer(0, 0, zk::printer::kBufferModeData, zk::printer::buffer::kIdentity,
                                             identity.data(), 0, static_cast<INT>(identity.size()));
  std::printf("scan=%d host=%d target=%d identity=%d\n", scan, host, target, read);
  return 0;
}
