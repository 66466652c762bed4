/*
 * Walks the items of a network reply body and copies those with known ids into the unit versions
 * or the settings record; each Apply function picks its own ids.
 */
#include "statusmonitor/property_reply.h"

#include <utility>

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"
#include "statusmonitor/reply_items.h"
#include "statusmonitor/settings_pages.h"

namespace zk::statmon {
namespace {

namespace P = printer::property;

template <typename F>
void ForEachItem(std::span<const std::uint8_t> body, F use) {
  printer::ItemWalker walker(body);
  while (const auto item = walker.Next()) use(*item);
}

// The field changes only when the item yields a byte value, so an unreadable item leaves the
// earlier value in place.
void SetByte(std::int16_t& field, const printer::ItemView& item) {
  if (const auto value = ByteItemValue(item)) field = *value;
}

}  // namespace

void ApplyPropertyReply(std::span<const std::uint8_t> body, UnitVersions& versions, SettingsRecord& record) {
  ForEachItem(body, [&](const printer::ItemView& item) {
    // kVersionTextItems pairs member pointers with ids, so versions.*field reaches the text member
    // for an id; every pair whose id matches is applied.
    for (const auto& [field, id] : kVersionTextItems) {
      if (item.id == id) versions.*field = VersionText(item.value);
    }
    if (item.id == P::kConfigNumber) SetByte(versions.config, item);
    if (item.id == P::kTableNumber) SetByte(versions.table, item);
    if (item.id == P::kMagneticEncoderKind) SetByte(record.magEncoderKind, item);
  });
}

void ApplyEncoderReply(std::span<const std::uint8_t> body, SettingsRecord& record) {
  ForEachItem(body, [&](const printer::ItemView& item) {
    if (item.id == printer::setting::kContactIcEncoder) SetByte(record.contactIcEncoder, item);
    if (item.id == printer::setting::kContactlessIcEncoder) SetByte(record.contactlessIcEncoder, item);
  });
}

void ApplyLifetimeCounterReply(std::span<const std::uint8_t> body, SettingsRecord& record) {
  ForEachItem(body, [&](const printer::ItemView& item) {
    // Only the two counter ids select a field. Any other item gives nullptr and is skipped, and a
    // counter whose value cannot be read keeps its earlier count.
    std::int32_t* field = item.id == printer::status::kCounterTotal  ? &record.totalCardCount
                          : item.id == printer::status::kCounterHead ? &record.headPrintCount
                                                                     : nullptr;
    if (field == nullptr) return;
    if (const auto value = CounterItemValue(item)) *field = *value;
  });
}

}  // namespace zk::statmon
