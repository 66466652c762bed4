/*
 * The printer procedures shared by the IPsec set-up: the printer clock from the computer's local
 * time, one USB buffer write under the retry rule, and the IPsec mode written and read through
 * that write and its matching read. Each returns 0 at once when printerCount is 0. ClockWrite
 * picks its path by connection kind: a USB buffer write, or a network exchange that sets the clock
 * item and then flushes it.
 */
#include "statusmonitor/ipsec_printer.h"

#include <ctime>

#include "platform/clock/clock.h"
#include "printeraccess/common/printer_items.h"
#include "statusmonitor/status_table.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr int kTmYearBase = 1900;
using IpsecModeRecord = std::array<std::uint8_t, 4>;
// The static_assert ties the four-byte record to the table's length for the mode buffer.
static_assert(printer::FindBuffer(printer::buffer::kIpsecMode)->length == IpsecModeRecord{}.size());

bool NoPrinter(const Transfer& t) { return t.state.printerCount == 0; }

ResultCode NetClockWrite(const Transfer& t, const PrinterClockBytes& clock) {
  // The value is first staged in the exchange's request; the flush sends it, and TabRequest checks
  // the reply against it.
  NetExchange exchange(t.access, t.state);
  ZK_STATMON_ENTRY(t.access.Net(), U_Set1stSettingValue)(printer::setting::kClock, static_cast<INT>(clock.size()),
                                                          clock.data(), exchange.Request());
  const TabReply reply = TabRequest(t.access, t.state, exchange, [&](std::uint32_t* requestId) {
    return ZK_STATMON_ENTRY(t.access.Net(), P_FlushSettingValue)(exchange.Handle(), &t.state.netError, requestId,
                                                                  exchange.Request(), 0, 0);
  });
  if (reply.result != 0) return reply.result;
  // A reply that does not match the request gives kReplyNumberMismatch even when the call
  // succeeded.
  return reply.matched ? 0 : kReplyNumberMismatch;
}

}  // namespace

PrinterClockBytes PrinterClockAt(std::int64_t wallMs) {
  // Milliseconds are truncated to whole seconds, e.g. 1500 gives 1; tm_year counts from 1900 and
  // tm_mon from 0, hence the two adjustments.
  const std::time_t seconds = static_cast<std::time_t>(wallMs / kMsPerSecond);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return printer::EncodePrinterClock({local.tm_year + kTmYearBase, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                      local.tm_min, local.tm_sec});
}

ResultCode ClockWrite(const Transfer& t) {
  if (NoPrinter(t)) return 0;
  const PrinterClockBytes clock = PrinterClockAt(CurrentClock().WallMs());
  // Any connection other than USB or network writes nothing and returns 0.
  if (t.state.connection == ConnectionKind::kUsb) return BufferWrite(t, clock, printer::buffer::kClock);
  if (t.state.connection == ConnectionKind::kNetwork) return NetClockWrite(t, clock);
  return 0;
}

ResultCode BufferWrite(const Transfer& t, std::span<const std::uint8_t> data, std::uint8_t id) {
  if (NoPrinter(t)) return 0;
  auto writeBuffer = ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_WriteBuffer);
  // RetryUsb repeats the write while the printer asks for another try.
  return t.access.RetryUsb([&] {
    return writeBuffer(t.state.usbSlot, t.state.usbTarget, printer::kBufferModeData, id, data.data(), 0,
                       static_cast<INT>(data.size()));
  });
}

ResultCode IpsecModeWrite(const Transfer& t, std::uint8_t mode) {
  if (NoPrinter(t)) return 0;
  const IpsecModeRecord record{mode, 0, 0, 0};
  return BufferWrite(t, record, printer::buffer::kIpsecMode);
}

ResultCode IpsecModeRead(const Transfer& t) {
  if (NoPrinter(t)) return 0;
  IpsecModeRecord record{};
  auto readBuffer = ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_ReadBuffer);
  const ResultCode result = t.access.RetryUsb([&] {
    return readBuffer(t.state.usbSlot, t.state.usbTarget, printer::kBufferModeData, printer::buffer::kIpsecMode,
                      record.data(), 0, static_cast<INT>(record.size()));
  });
  if (result != 0) return result;
  // As in the mode read elsewhere: nonzero first byte means on, and the byte itself is the
  // authentication.
  const bool on = record[0] != 0;
  t.values.record.ipsecEnabled = on ? 1 : 0;
  t.values.record.ipsecAuth = record[0];
  t.values.ipsecOnPrinter = on ? 1 : 0;
  return 0;
}

}  // namespace zk::statmon
