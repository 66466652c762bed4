/*
 * Pairs each one-byte setting item id with the record field it fills, in one table per settings
 * tab, and reads or writes such a table against a network printer. A read puts the table's ids
 * into one request. When the reply carries the request's number, it walks the reply body and
 * stores each known item's first byte in its field. A write takes each field's low byte, makes a
 * one-byte setting value of it in table order and passes the list to NetSettingWrite. Both return
 * 0 without any exchange when no network printer is selected.
 */
#include "statusmonitor/record_items.h"

#include <array>
#include <vector>

#include "printeraccess/common/printer_items.h"
#include "statusmonitor/reply_items.h"
#include "statusmonitor/setting_write.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {
namespace {

namespace S = printer::setting;
using R = SettingsRecord;

// ItemsReadOn and NetItemsWrite walk a table from front to back, so the ids in a read request and
// the values in a write follow the order of the entries here.
constexpr std::array<RecordByteItem, 15> kCondition{{
    {S::kResinKLevel, &R::resinKDensity},
    {S::kUvLevel, &R::uvDensity},
    {S::kSpecialInk2Level, &R::specialInk2Density},
    {S::kResinKMode, &R::resinKMode},
    {S::kCoolingWait, &R::coolingWait},
    {S::kKymcSaving, &R::kYmcSaving},
    {S::kLowTemperatureStandby, &R::lowTempStandby},
    {S::kFilmPeelJis, &R::filmPeel},
    {S::kLaminateStandby, &R::laminateStandby},
    {S::kCoercivity, &R::isoCoercivity},
    {S::kMagneticRetries, &R::magRetries},
    {S::kBuzzer, &R::buzzer},
    {S::kPowerSaveDelay, &R::powerSaveDelay},
    {S::kContactIcEncoder, &R::contactIcEncoder},
    {S::kContactlessIcEncoder, &R::contactlessIcEncoder},
}};

constexpr std::array<RecordByteItem, 3> kRetransfer{{
    {S::kRetransferTemperature, &R::retransferTemperature},
    {S::kRetransferSpeedFront, &R::retransferSpeedFront},
    {S::kRetransferSpeedBack, &R::retransferSpeedBack},
}};

// The curl temperature and speed items are stored in the record's curlRow and curlColumn fields.
constexpr std::array<RecordByteItem, 2> kCurl{{
    {S::kCurlTemperature, &R::curlRow},
    {S::kCurlSpeed, &R::curlColumn},
}};

}  // namespace

// Each span views a static table, so it stays valid for the whole run.
std::span<const RecordByteItem> ConditionItems() { return kCondition; }
std::span<const RecordByteItem> RetransferItems() { return kRetransfer; }
std::span<const RecordByteItem> CurlItems() { return kCurl; }

void ApplyByteItems(std::span<const std::uint8_t> body, std::span<const RecordByteItem> items,
                    SettingsRecord& record) {
  printer::ItemWalker walker(body);
  // Every reply item is checked against the whole table, so an id that appears twice in the body
  // is stored twice and the last one wins. Table fields that have no item in the reply keep their
  // earlier values.
  while (const auto item = walker.Next()) {
    for (const RecordByteItem& known : items) {
      if (known.id != item->id) continue;
      // An item with an empty value gives no value here, and the field is left as it was.
      if (const auto value = ByteItemValue(*item)) record.*known.field = *value;
    }
  }
}

TabReply ItemsReadOn(const Transfer& t, NetExchange& exchange, std::span<const RecordByteItem> items) {
  std::vector<std::uint8_t> ids;
  for (const RecordByteItem& item : items) ids.push_back(item.id);
  const TabReply reply = ReadRequest(t.access, t.state, exchange, ItemKind::kSetting, ids);
  // When the reply carries another request number, its body is ignored but the reply is still
  // returned, so the caller still gets the result.
  if (reply.matched) ApplyByteItems(reply.body, items, t.values.record);
  return reply;
}

std::int32_t NetItemsRead(const Transfer& t, std::span<const RecordByteItem> items) {
  if (!NetworkPrinterSelected(t.state)) return 0;
  // The exchange is opened for this one read and closed when the function returns.
  NetExchange exchange(t.access, t.state);
  return ItemsReadOn(t, exchange, items).result;
}

std::int32_t NetItemsWrite(const Transfer& t, std::span<const RecordByteItem> items) {
  if (!NetworkPrinterSelected(t.state)) return 0;
  std::vector<std::uint8_t> bytes;
  // Only the low byte of each 16-bit field is sent. For example, a field that holds 300 goes out
  // as 44.
  for (const RecordByteItem& item : items) bytes.push_back(static_cast<std::uint8_t>(t.values.record.*item.field));
  std::vector<SettingValue> values;
  // Each value views element i of bytes. bytes is complete before this loop and is not changed
  // afterwards, so these views stay valid through NetSettingWrite.
  for (std::size_t i = 0; i < items.size(); ++i) values.push_back({items[i].id, std::span(bytes).subspan(i, 1)});
  return NetSettingWrite(t, values);
}

// These wrappers bind the re-transfer and curl tables to the shared read and write.
std::int32_t NetRetransferRead(const Transfer& t) { return NetItemsRead(t, kRetransfer); }
std::int32_t NetRetransferWrite(const Transfer& t) { return NetItemsWrite(t, kRetransfer); }
std::int32_t NetCurlRead(const Transfer& t) { return NetItemsRead(t, kCurl); }
std::int32_t NetCurlWrite(const Transfer& t) { return NetItemsWrite(t, kCurl); }

}  // namespace zk::statmon
