// A printer-settings record as a port monitor reads it from a spool file:
// the three job pages built from it always carry their codes and lengths,
// and every other byte is 255 or a value the record holds for that place.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "printeraccess/common/job_mode_pages.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk::printer;
  const std::vector<std::uint8_t> record(data, data + size);
  const JobModePages pages = BuildJobModePages(record);
  Check(pages.printSettings[0] == kPrintSettingsPageCode && pages.printSettings[1] == 21);
  Check(pages.magnetic[0] == kMagneticPageCode && pages.magnetic[1] == 8);
  Check(pages.laminator[0] == kLaminatorPageCode && pages.laminator[1] == 22);
  Check(pages.printSettings[kPrintSettingsSelectReserved] == kKeepPrinterValue);
  for (const auto& d : kSettingItems) {
    if (d.usb.kind != UsbPlaceKind::kModePage || d.usb.selectByte < 0) continue;
    const auto at = static_cast<std::size_t>(d.usb.selectByte);
    const auto found = FindByteItem(record, d.id);
    std::uint8_t placed = kKeepPrinterValue;
    if (d.usb.code == kPrintSettingsPageCode) placed = pages.printSettings[at];
    else if (d.usb.code == kMagneticPageCode) placed = pages.magnetic[at];
    else if (d.usb.code == kLaminatorPageCode) placed = pages.laminator[at];
    else continue;
    Check(placed == kKeepPrinterValue || (found && placed == *found));
  }
  return 0;
}
