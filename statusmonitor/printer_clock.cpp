/*
 * Reads the local wall time once and writes it, encoded, to the selected printer: as a buffer over
 * USB or as a one-item setting write over the network.
 */
#include "statusmonitor/printer_clock.h"

#include <ctime>

#include "platform/clock/clock.h"
#include "printeraccess/common/printer_items.h"
#include "statusmonitor/buffer_write.h"
#include "statusmonitor/setting_write.h"

namespace zk::statmon {

printer::PrinterClock LocalClockNow() {
  const auto seconds = static_cast<std::time_t>(CurrentClock().WallMs() / 1000);
  std::tm local{};
  // A failed conversion gives a value-initialized clock. With no printer, or no connection kind,
  // ClockWrite returns 0 without writing.
  if (::localtime_r(&seconds, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

ResultCode ClockWrite(const Transfer& t) {
  if (t.state.printerCount == 0) return 0;
  const auto clock = printer::EncodePrinterClock(LocalClockNow());
  if (t.state.connection == ConnectionKind::kUsb) return BufferWrite(t, clock, printer::buffer::kClock);
  if (t.state.connection != ConnectionKind::kNetwork) return 0;
  const std::array<SettingValue, 1> values{{{printer::setting::kClock, clock}}};
  return NetSettingWrite(t, values);
}

}  // namespace zk::statmon
