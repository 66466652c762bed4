/*
 * Sends one network request under a fresh request number and waits for its reply, using the reply
 * only if it carries that number back. ReadRequest writes the item ids into the exchange's request
 * buffer, then chooses the setting, property or status flush for TabRequest. Each step stores its
 * call result in the state's `netLastResult`, and the library calls write into `netError`.
 */
#include "statusmonitor/tab_exchange.h"

#include <algorithm>

namespace zk::statmon {
namespace {

constexpr std::uint32_t kLastRequestNumber = 32767;

// Puts the items `ids` (at least one) into `request`, a read of each.
void PutReadItems(BoundLibrary& net, std::span<const std::uint8_t> ids, std::uint8_t* request) {
  // Reads `ids[0]` without a check, so `ids` must not be empty. The first id starts the request
  // and the rest are appended.
  ZK_STATMON_ENTRY(net, U_Set1stPrinterInfo)(ids[0], request);
  for (const std::uint8_t id : ids.subspan(1)) ZK_STATMON_ENTRY(net, U_SetNextPrinterInfo)(id, request);
}

}  // namespace

std::uint32_t NextRequestNumber(MonitorState& state) {
  // Numbers run from 1 to 32767 and then wrap back to 1, so 0 is never sent. For example, a last
  // number of 32767 gives 1.
  state.requestNumber = state.requestNumber >= kLastRequestNumber ? 1 : state.requestNumber + 1;
  return state.requestNumber;
}

TabReply TabRequest(PrinterAccess& access, MonitorState& state, NetExchange& exchange,
                    const std::function<std::int32_t(std::uint32_t* requestId)>& flush) {
  // `expected` is kept apart because `requestId` is overwritten by the reply call with the number
  // the reply carried.
  const std::uint32_t expected = NextRequestNumber(state);
  std::uint32_t requestId = expected;
  const std::int32_t sent = flush(&requestId);
  state.netLastResult = sent;
  // Only a negative send result counts as failure; a positive one goes on to wait for the reply.
  if (sent < 0) return {sent, false, {}};
  std::int32_t kind = 0;
  std::int32_t length = 0;
  const std::int32_t got = ZK_STATMON_ENTRY(access.Net(), P_CheckReply)(
      exchange.Handle(), &state.netError, &requestId, &kind, exchange.Body(), &length, kReplyTimeoutMs);
  state.netLastResult = got;
  if (got != 0) return {got, false, {}};
  // A stale reply reports result 0 but `matched` false, so callers see no error and get no body.
  if (requestId != expected) return {0, false, {}};
  // A negative length gives an empty body and an overlong one is capped at the buffer size. The
  // span points into the exchange's buffer and stays valid only until the next request on it.
  const auto bodyLength = static_cast<std::size_t>(std::clamp<std::int32_t>(length, 0, kReplyBodySize));
  return {0, true, std::span<const std::uint8_t>(exchange.Body(), bodyLength)};
}

TabReply ReadRequest(PrinterAccess& access, MonitorState& state, NetExchange& exchange, ItemKind kind,
                     std::span<const std::uint8_t> ids) {
  BoundLibrary& net = access.Net();
  PutReadItems(net, ids, exchange.Request());
  // The lambda captures by reference; this is sound because TabRequest calls it before returning.
  return TabRequest(access, state, exchange, [&](std::uint32_t* id) {
    if (kind == ItemKind::kSetting) {
      return ZK_STATMON_ENTRY(net, P_FlushSettingReq)(exchange.Handle(), &state.netError, id, exchange.Request(), 1, 0);
    }
    if (kind == ItemKind::kProperty) {
      return ZK_STATMON_ENTRY(net, P_FlushPropertyReq)(exchange.Handle(), &state.netError, id, exchange.Request(), 0);
    }
    return ZK_STATMON_ENTRY(net, P_FlushStatusReq)(exchange.Handle(), &state.netError, id, exchange.Request(), 0);
  });
}

}  // namespace zk::statmon
