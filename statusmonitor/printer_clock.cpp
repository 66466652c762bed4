#include "statusmonitor/printer_clock.h"

#include <ctime>

#include "platform/clock/clock.h"
#include "printeraccess/common/printer_items.h"
#include "statusmonitor/buffer_write.h"
#include "statusmonitor/status_table.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr int kTmYearBase = 1900;

ResultCode NetClockWrite(const Transfer& t, std::span<const std::uint8_t> clock) {
  NetExchange exchange(t.access, t.state);
  ZK_STATMON_ENTRY(t.access.Net(), U_Set1stSettingValue)(printer::setting::kClock, static_cast<INT>(clock.size()),
                                                          clock.data(), exchange.Request());
  const TabReply reply = TabRequest(t.access, t.state, exchange, [&](std::uint32_t* requestId) {
    return ZK_STATMON_ENTRY(t.access.Net(), P_FlushSettingValue)(exchange.Handle(), &t.state.netError, requestId,
                                                                  exchange.Request(), 0, 0);
  });
  if (reply.result != 0) return reply.result;
  return reply.matched ? 0 : kReplyNumberMismatch;
}

}  // namespace

printer::PrinterClock LocalClockNow() {
  const auto seconds = static_cast<std::time_t>(CurrentClock().WallMs() / kMsPerSecond);
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return {};
  return {local.tm_year + kTmYearBase, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

ResultCode ClockWrite(const Transfer& t) {
  if (t.state.printerCount == 0) return 0;
  const auto clock = printer::EncodePrinterClock(LocalClockNow());
  if (t.state.connection == ConnectionKind::kUsb) return BufferWrite(t, clock, printer::buffer::kClock);
  if (t.state.connection == ConnectionKind::kNetwork) return NetClockWrite(t, clock);
  return 0;
}

}  // namespace zk::statmon
