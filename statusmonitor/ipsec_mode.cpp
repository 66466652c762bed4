/*
 * Reads and writes the USB printer's IPsec mode buffer, sized by the buffer table's length for
 * that buffer. Both return 0 at once without a selected USB printer; the read changes the record
 * only on success.
 */
#include "statusmonitor/ipsec_mode.h"

#include <array>

#include "printeraccess/common/mode_pages.h"
#include "statusmonitor/buffer_write.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {
namespace {

using ModeBytes = std::array<std::uint8_t, printer::FindBuffer(printer::buffer::kIpsecMode)->length>;

}  // namespace

ResultCode IpsecModeRead(const Transfer& t) {
  if (!UsbPrinterSelected(t.state)) return 0;
  ModeBytes mode{};
  auto readBuffer = ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_ReadBuffer);
  const ResultCode result = t.access.RetryUsb([&] {
    return readBuffer(t.state.usbSlot, t.state.usbTarget, printer::kBufferModeData, printer::buffer::kIpsecMode,
                      mode.data(), 0, static_cast<INT>(mode.size()));
  });
  if (result != 0) return result;
  SettingsRecord& record = t.values.record;
  // Only the first byte counts: any nonzero value means on and is kept as the authentication, e.g.
  // 2 gives enabled 1, auth 2.
  const bool on = mode[0] != kIpsecOff;
  record.ipsecEnabled = on ? 1 : 0;
  record.ipsecAuth = mode[0];
  t.values.ipsecOnPrinter = on;
  return 0;
}

ResultCode IpsecModeWrite(const Transfer& t, std::uint8_t mode) {
  if (!UsbPrinterSelected(t.state)) return 0;
  const ModeBytes data{mode, 0, 0, 0};
  return BufferWrite(t, data, printer::buffer::kIpsecMode);
}

}  // namespace zk::statmon
