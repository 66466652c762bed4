/*
 * Reads and writes the printer-settings tab over a network exchange. The condition setting items
 * are read first; only if that reply matches, a property request on the same exchange fetches the
 * magnetic encoder kind and both laminator versions into the transfer's record and version texts.
 * Writing sends the same condition items through NetItemsWrite.
 */
#include "statusmonitor/net_condition.h"

#include <array>

#include "printeraccess/common/printer_items.h"
#include "statusmonitor/record_items.h"
#include "statusmonitor/reply_items.h"
#include "statusmonitor/settings_pages.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {
namespace {

namespace P = printer::property;

constexpr std::array<std::uint8_t, 3> kPropertyItems{P::kMagneticEncoderKind, P::kLaminator1Version,
                                                     P::kLaminator2Version};

}  // namespace

void ApplyConditionPropertyReply(std::span<const std::uint8_t> body, UnitVersions& versions, SettingsRecord& record) {
  printer::ItemWalker walker(body);
  while (const auto item = walker.Next()) {
    if (item->id == P::kMagneticEncoderKind) {
      // The kind changes only when ByteItemValue yields a value; otherwise the record keeps its
      // old kind.
      if (const auto value = ByteItemValue(*item)) record.magEncoderKind = *value;
    }
    if (item->id == P::kLaminator1Version) versions.laminator1 = VersionText(item->value);
    if (item->id == P::kLaminator2Version) versions.laminator2 = VersionText(item->value);
  }
}

std::int32_t NetConditionRead(const Transfer& t) {
  // Without a network printer selected, nothing is sent and 0 is returned.
  if (!NetworkPrinterSelected(t.state)) return 0;
  NetExchange exchange(t.access, t.state);
  const TabReply settings = ItemsReadOn(t, exchange, ConditionItems());
  // A failed or foreign settings reply stops here, before the property request is made.
  if (!settings.matched) return settings.result;
  const TabReply properties = ReadRequest(t.access, t.state, exchange, ItemKind::kProperty, kPropertyItems);
  if (properties.matched) ApplyConditionPropertyReply(properties.body, t.values.versions, t.values.record);
  return properties.result;
}

std::int32_t NetConditionWrite(const Transfer& t) { return NetItemsWrite(t, ConditionItems()); }

}  // namespace zk::statmon
