// Reply bodies of the printer-settings, re-transfer and curl tabs' network
// reads as the reply call leaves them: the setting walks into the record
// and the property walk into the encoder kind and the laminator versions.
// Nothing may be read past the body (the sanitizers watch); a field takes
// one byte's value or keeps its own, fields the tabs do not read stay, and
// version texts keep to four characters.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "printeraccess/common/mode_pages.h"
#include "statusmonitor/net_condition.h"
#include "statusmonitor/record_items.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr std::int16_t kUntouched = -7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk;
  using namespace zk::statmon;
  // An exact-size copy, so a read past the body is a sanitizer report.
  const std::vector<std::uint8_t> body(data, data + size);
  SettingsRecord record;
  record.cardKind = kUntouched;
  record.filmKind = kUntouched;
  for (const auto items : {ConditionItems(), RetransferItems(), CurlItems()}) {
    for (const RecordByteItem& item : items) record.*item.field = kUntouched;
    ApplyByteItems(body, items, record);
    for (const RecordByteItem& item : items) {
      const std::int16_t value = record.*item.field;
      Check(value == kUntouched || (value >= 0 && value <= 255));
    }
  }
  Check(record.cardKind == kUntouched && record.filmKind == kUntouched);
  UnitVersions versions;
  record.magEncoderKind = kUntouched;
  ApplyConditionPropertyReply(body, versions, record);
  Check(record.magEncoderKind == kUntouched || (record.magEncoderKind >= 0 && record.magEncoderKind <= 255));
  Check(versions.laminator1.size() <= printer::kVersionTextSize && versions.laminator2.size() <= printer::kVersionTextSize);
  Check(versions.printer.empty() && versions.flipper.empty());
  return 0;
}
