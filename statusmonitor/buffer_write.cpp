/*
 * Sends one data-mode buffer write to the selected USB printer through the USB library's entry,
 * inside the access object's retry, and returns 0 at once without a printer.
 */
#include "statusmonitor/buffer_write.h"

#include "printeraccess/common/mode_pages.h"

namespace zk::statmon {

ResultCode BufferWrite(const Transfer& t, std::span<const std::uint8_t> data, std::uint8_t id) {
  if (t.state.printerCount == 0) return 0;
  auto writeBuffer = ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_WriteBuffer);
  return t.access.RetryUsb([&] {
    return writeBuffer(t.state.usbSlot, t.state.usbTarget, printer::kBufferModeData, id, data.data(), 0,
                       static_cast<INT>(data.size()));
  });
}

}  // namespace zk::statmon
