// The request-and-reply step of the tabs' network procedures: each request
// takes the next request number, and a reply is used only when it carries
// that number back.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "printeraccess/common/result_code.h"
#include "statusmonitor/monitor_state.h"
#include "statusmonitor/printer_access.h"

namespace zk::statmon {

// Whether the selected printer is one on the network: the tabs' network
// reads and writes do nothing otherwise.
inline bool NetworkPrinterSelected(const MonitorState& state) {
  return state.printerCount != 0 && state.connection == ConnectionKind::kNetwork;
}
// Whether it is one on USB.
inline bool UsbPrinterSelected(const MonitorState& state) {
  return state.printerCount != 0 && state.connection == ConnectionKind::kUsb;
}

// The number after the state's last one (1 again past 32767), stored as
// the last one.
std::uint32_t NextRequestNumber(MonitorState& state);

struct TabReply {
  // 0, or the failed send's or reply call's result.
  std::int32_t result = 0;
  // The reply carried the request's number; `body` holds its items.
  bool matched = false;
  std::span<const std::uint8_t> body;
};

// Sends one request with `flush`, which gets the request number to send,
// and waits for its reply on `exchange`. A negative send result or a reply
// call that does not return 0 ends it with that result.
TabReply TabRequest(PrinterAccess& access, MonitorState& state, NetExchange& exchange,
                    const std::function<std::int32_t(std::uint32_t* requestId)>& flush);

// What a read asks the printer for.
enum class ItemKind { kSetting, kProperty, kStatus };

// One TabRequest reading the items `ids` (at least one) of `kind`.
TabReply ReadRequest(PrinterAccess& access, MonitorState& state, NetExchange& exchange, ItemKind kind,
                     std::span<const std::uint8_t> ids);

}  // namespace zk::statmon
