/*
 * Sends a list of setting values to a network printer in one exchange. Each value is queued on the
 * exchange's request, the first through one entry point and the rest through another. A flush then
 * sends them, and TabRequest checks whether the reply carries the request's number.
 */
#include "statusmonitor/setting_write.h"

#include "statusmonitor/status_table.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {

std::int32_t NetSettingWrite(const Transfer& t, std::span<const SettingValue> values) {
  BoundLibrary& net = t.access.Net();
  NetExchange exchange(t.access, t.state);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const SettingValue& v = values[i];
    // The first value must use U_Set1stSettingValue to begin the list, so the order of values sets
    // which entry point each one uses.
    const auto put = i == 0 ? ZK_STATMON_ENTRY(net, U_Set1stSettingValue) : ZK_STATMON_ENTRY(net, U_SetNextSettingValue);
    put(v.id, static_cast<INT>(v.value.size()), v.value.data(), exchange.Request());
  }
  const TabReply reply = TabRequest(t.access, t.state, exchange, [&](std::uint32_t* id) {
    return ZK_STATMON_ENTRY(net, P_FlushSettingValue)(exchange.Handle(), &t.state.netError, id, exchange.Request(), 0,
                                                       0);
  });
  // A failed send or reply returns its own result before the number is checked.
  if (reply.result != 0) return reply.result;
  return reply.matched ? 0 : kReplyNumberMismatch;
}

}  // namespace zk::statmon
