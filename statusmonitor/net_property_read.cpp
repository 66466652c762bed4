/*
 * Reads the properties tab over one network exchange in three requests: unit versions and magnetic
 * encoder kind as property items, the contact and contactless IC encoder settings, and the total
 * and head lifetime counters. Each reply is applied to the transfer's version texts or record
 * before the next request is made, so a failure part way leaves the earlier parts applied.
 */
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
  if (!NetworkPrinterSelected(t.state)) return 0;
  NetExchange exchange(t.access, t.state);
  TabReply reply = ReadRequest(t.access, t.state, exchange, ItemKind::kProperty, kPropertyItems);
  // An unmatched property reply ends the read; neither the encoder nor the counter request is
  // sent.
  if (!reply.matched) return reply.result;
  ApplyPropertyReply(reply.body, t.values.versions, t.values.record);

  // The same exchange is reused, so all three requests go over one connection.
  reply = ReadRequest(t.access, t.state, exchange, ItemKind::kSetting, kEncoderItems);
  if (!reply.matched) return reply.result;
  ApplyEncoderReply(reply.body, t.values.record);

  reply = ReadRequest(t.access, t.state, exchange, ItemKind::kStatus, kCounterItems);
  if (!reply.matched) return reply.result;
  ApplyLifetimeCounterReply(reply.body, t.values.record);
  // Reaching this point means all three replies matched and were applied.
  return 0;
}

}  // namespace zk::statmon
