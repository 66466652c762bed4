/*
 * Moves the media tab's values between the printer and the transfer's record over one network
 * exchange. A status request fills the ribbon fields, then a setting request fills film kind and
 * card thickness; the second request is made only if the first reply matched. Writing sends film
 * and thickness as two one-byte setting items in a single NetSettingWrite.
 */
#include "statusmonitor/net_media.h"

#include <array>

#include "printeraccess/common/printer_items.h"
#include "statusmonitor/record_items.h"
#include "statusmonitor/reply_items.h"
#include "statusmonitor/setting_write.h"
#include "statusmonitor/settings_pages.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {
namespace {

namespace S = printer::setting;
namespace St = printer::status;

constexpr std::array<std::uint8_t, 3> kRibbonItems{St::kRibbonKind, St::kRibbonRemaining, St::kRibbonBatch};
constexpr std::array<std::uint8_t, 2> kMediaItems{S::kFilmKind, S::kCardKind};

}  // namespace

void ApplyRibbonReply(std::span<const std::uint8_t> body, SettingsRecord& record) {
  printer::ItemWalker walker(body);
  while (const auto item = walker.Next()) {
    switch (item->id) {
      case St::kRibbonKind:
        // Each field changes only when its item decodes; an undecodable item leaves the old value.
        if (const auto v = ByteItemValue(*item)) record.ribbonType = *v;
        break;
      case St::kRibbonRemaining:
        if (const auto v = PrintsLeftItemValue(*item)) record.ribbonRemaining = *v;
        break;
      // The lot text is cut to kRibbonLotMax characters.
      case St::kRibbonBatch: record.ribbonLot = TextItemValue(*item, kRibbonLotMax); break;
      default: break;
    }
  }
}

void ApplyMediaSettingReply(std::span<const std::uint8_t> body, SettingsRecord& record) {
  // The printer's card setting is the thickness the tab shows.
  static constexpr RecordByteItem kFields[] = {{S::kFilmKind, &SettingsRecord::filmKind},
                                               {S::kCardKind, &SettingsRecord::cardThickness}};
  // ApplyByteItems pairs each item id in the table with the record field it fills.
  ApplyByteItems(body, kFields, record);
}

std::int32_t NetMediaRead(const Transfer& t) {
  if (!NetworkPrinterSelected(t.state)) return 0;
  NetExchange exchange(t.access, t.state);
  TabReply reply = ReadRequest(t.access, t.state, exchange, ItemKind::kStatus, kRibbonItems);
  // On failure the media request is skipped, and the ribbon fields keep their old values.
  if (!reply.matched) return reply.result;
  ApplyRibbonReply(reply.body, t.values.record);

  reply = ReadRequest(t.access, t.state, exchange, ItemKind::kSetting, kMediaItems);
  if (!reply.matched) return reply.result;
  ApplyMediaSettingReply(reply.body, t.values.record);
  return 0;
}

std::int32_t NetMediaWrite(const Transfer& t) {
  if (!NetworkPrinterSelected(t.state)) return 0;
  // The record's field is narrowed to one byte, which keeps its low 8 bits: 3 stays 3, while 258
  // would become 2.
  const std::array<std::uint8_t, 1> film{static_cast<std::uint8_t>(t.values.record.filmKind)};
  const std::array<std::uint8_t, 1> thickness{static_cast<std::uint8_t>(t.values.record.cardThickness)};
  const std::array<SettingValue, 2> values{{{S::kFilmKind, film}, {S::kCardKind, thickness}}};
  // Both items go in one write, so film and thickness are written together.
  return NetSettingWrite(t, values);
}

}  // namespace zk::statmon
