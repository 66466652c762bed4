/*
 * Moves the printer-selection tab's values between the printer and the record over one network
 * exchange. The read takes nine setting items (name, startup interface, addresses, address mode,
 * session timeout and IPsec settings), then the MAC address as a property item if the first reply
 * matched. Byte-valued items share one decoding path through a pointer to their record field,
 * while the name and the addresses have their own handling. Only the name is written back.
 */
#include "statusmonitor/net_select.h"

#include <algorithm>
#include <array>

#include "printeraccess/common/printer_items.h"
#include "statusmonitor/reply_items.h"
#include "statusmonitor/setting_write.h"
#include "statusmonitor/settings_pages.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {
namespace {

namespace S = printer::setting;

constexpr std::array<std::uint8_t, 9> kSelectItems{S::kPrinterName, S::kStartupInterface, S::kIpAddress,
                                                   S::kSubnetMask,  S::kGateway,          S::kAddressMode,
                                                   S::kSessionTimeout, S::kIpsecOn,       S::kIpsecMode};
constexpr std::array<std::uint8_t, 1> kMacItems{printer::property::kMacAddress};

void SetAddress(Ipv4Bytes& field, std::span<const std::uint8_t> value) {
  // Exactly four bytes are copied, and only when the value holds at least four; a shorter value
  // leaves the old address untouched.
  if (value.size() >= field.size()) std::copy_n(value.begin(), field.size(), field.begin());
}

}  // namespace

void ApplySelectReply(std::span<const std::uint8_t> body, SettingsRecord& record) {
  printer::ItemWalker walker(body);
  while (const auto item = walker.Next()) {
    // Set by the switch only for byte-valued items, so that a single ByteItemValue call below
    // serves all five of them.
    std::int16_t* byteField = nullptr;
    switch (item->id) {
      case S::kPrinterName:
        // The name is cut to kPrinterNameMax characters.
        record.printerName = TextItemValue(*item, kPrinterNameMax);
        break;
      case S::kIpAddress: SetAddress(record.ipAddress, item->value); break;
      case S::kSubnetMask: SetAddress(record.subnetMask, item->value); break;
      case S::kGateway: SetAddress(record.gateway, item->value); break;
      case S::kStartupInterface: byteField = &record.startupInterface; break;
      case S::kAddressMode: byteField = &record.addressMode; break;
      case S::kSessionTimeout: byteField = &record.sessionTimeout; break;
      case S::kIpsecOn: byteField = &record.ipsecEnabled; break;
      case S::kIpsecMode: byteField = &record.ipsecAuth; break;
      default: break;
    }
    // The name, the addresses and unknown ids have no byte field; they were handled in the switch
    // or are skipped.
    if (byteField == nullptr) continue;
    if (const auto v = ByteItemValue(*item)) *byteField = *v;
  }
}

void ApplyMacReply(std::span<const std::uint8_t> body, SettingsRecord& record) {
  printer::ItemWalker walker(body);
  const auto first = walker.Next();
  // Only the reply's first item is looked at, and a value shorter than the MAC field leaves the
  // record's address as it was.
  if (!first || first->id != printer::property::kMacAddress || first->value.size() < record.macAddress.size()) return;
  std::copy_n(first->value.begin(), record.macAddress.size(), record.macAddress.begin());
}

std::int32_t NetSelectRead(const Transfer& t) {
  if (!NetworkPrinterSelected(t.state)) return 0;
  NetExchange exchange(t.access, t.state);
  TabReply reply = ReadRequest(t.access, t.state, exchange, ItemKind::kSetting, kSelectItems);
  if (!reply.matched) return reply.result;
  ApplySelectReply(reply.body, t.values.record);

  reply = ReadRequest(t.access, t.state, exchange, ItemKind::kProperty, kMacItems);
  if (!reply.matched) return reply.result;
  ApplyMacReply(reply.body, t.values.record);
  return 0;
}

std::int32_t NetSelectWrite(const Transfer& t) {
  if (!NetworkPrinterSelected(t.state)) return 0;
  // A zero-filled buffer: a shorter name is padded with zeros and a longer one is cut at
  // kPrinterNameMax bytes.
  std::array<std::uint8_t, kPrinterNameMax> name{};
  const std::string& text = t.values.record.printerName;
  // The string's bytes are copied as they are, with no character conversion.
  std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
  const std::array<SettingValue, 1> values{{{S::kPrinterName, name}}};
  return NetSettingWrite(t, values);
}

}  // namespace zk::statmon
