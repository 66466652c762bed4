#include "statusmonitor/net_property_read.h"

#include <array>
#include <span>

#include "printeraccess/common/printer_items.h"
#include "statusmonitor/property_reply.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {
namespace {

namespace P = printer::property;

constexpr std::array<std::uint8_t, 9> kPropertyItems{P::kFirmwareVersion,     P::kConfigNumber,
                                                     P::kTableNumber,         P::kMagneticUnitVersion,
                                                     P::kIcUnitVersion,       P::kLaminator1Version,
                                                     P::kLaminator2Version,   P::kFlipperVersion,
                                                     P::kMagneticEncoderKind};
constexpr std::array<std::uint8_t, 2> kEncoderItems{printer::setting::kContactIcEncoder,
                                                    printer::setting::kContactlessIcEncoder};
constexpr std::array<std::uint8_t, 2> kCounterItems{printer::status::kCounterTotal, printer::status::kCounterHead};

}  // namespace

std::int32_t NetPropertyRead(const Transfer& t) {
  if (t.state.printerCount == 0 || t.state.connection != ConnectionKind::kNetwork) return 0;
  BoundLibrary& net = t.access.Net();
  NetExchange exchange(t.access, t.state);
  const auto request = [&](std::span<const std::uint8_t> ids, auto flush) {
    PutReadItems(net, ids, exchange.Request());
    return TabRequest(t.access, t.state, exchange, flush);
  };

  TabReply reply = request(kPropertyItems, [&](std::uint32_t* id) {
    return ZK_STATMON_ENTRY(net, P_FlushPropertyReq)(exchange.Handle(), &t.state.netError, id, exchange.Request(), 0);
  });
  if (!reply.matched) return reply.result;
  ApplyPropertyReply(reply.body, t.values.versions, t.values.record);

  reply = request(kEncoderItems, [&](std::uint32_t* id) {
    return ZK_STATMON_ENTRY(net, P_FlushSettingReq)(exchange.Handle(), &t.state.netError, id, exchange.Request(), 1, 0);
  });
  if (!reply.matched) return reply.result;
  ApplyEncoderReply(reply.body, t.values.record);

  reply = request(kCounterItems, [&](std::uint32_t* id) {
    return ZK_STATMON_ENTRY(net, P_FlushStatusReq)(exchange.Handle(), &t.state.netError, id, exchange.Request(), 0);
  });
  if (!reply.matched) return reply.result;
  ApplyLifetimeCounterReply(reply.body, t.values.record);
  return 0;
}

}  // namespace zk::statmon
