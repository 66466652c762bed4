// The USB forms of the status monitor's settings record as the printer
// answers them: each mode page, the counter log page and the INQUIRY data
// decoded from the same bytes, then the select pages built from what was
// read. Nothing may be read past the data (the sanitizers watch), and what
// the record holds stays within its fields.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "printeraccess/common/mode_pages.h"
#include "statusmonitor/settings_pages.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk;
  using namespace zk::statmon;
  // An exact-size copy, so a read past the data is a sanitizer report.
  const std::vector<std::uint8_t> bytes(data, data + size);
  SettingsRecord record;
  NetworkPageKept kept{};
  for (const std::uint8_t page : {printer::kRibbonPageCode, printer::kPrintSettingsPageCode, printer::kMagneticPageCode,
                                  printer::kNetworkPageCode}) {
    const SettingsRecord before = record;
    const bool taken = DecodeModePage(page, bytes, record, kept);
    Check(taken == (size > printer::kSensePageCodeByte && bytes[printer::kSensePageCodeByte] == page));
    if (!taken) Check(record == before);
    if (IsWritePage(page)) {
      const auto select = EncodeSelectPage(page, record, kept);
      Check(select.size() == printer::FindModePage(page)->selectLength && select[0] == page);
    }
    SettingsRecord restored = record;
    RestorePageFields(page, restored, before);
  }
  Check(record.printerName.size() <= kPrinterNameMax && record.ribbonLot.size() <= kRibbonLotMax);

  if (DecodeCounterLog(bytes, record)) {
    Check(record.totalCardCount >= 0 && record.cardCount >= 0 && record.headPrintCount >= 0 &&
          record.cleaningCount >= 0);
  }
  UnitVersions versions;
  DecodeInquiry(bytes, versions);
  for (const std::string* text : {&versions.printer, &versions.magUnit, &versions.icUnit, &versions.laminator1,
                                  &versions.laminator2, &versions.flipper}) {
    Check(text->size() <= printer::kVersionTextSize);
  }
  return 0;
}
