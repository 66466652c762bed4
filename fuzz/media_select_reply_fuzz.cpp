// Reply bodies of the media and printer-selection tabs' network reads as
// the reply call leaves them: the ribbon, media-setting, selection and MAC
// walks into the record. Nothing may be read past the body (the sanitizers
// watch); texts keep to their fields and one-byte values to a byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "statusmonitor/net_media.h"
#include "statusmonitor/net_select.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool Byte(std::int16_t value) { return value >= 0 && value <= 255; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk::statmon;
  // An exact-size copy, so a read past the body is a sanitizer report.
  const std::vector<std::uint8_t> body(data, data + size);
  SettingsRecord record;
  ApplyRibbonReply(body, record);
  ApplyMediaSettingReply(body, record);
  ApplySelectReply(body, record);
  ApplyMacReply(body, record);
  Check(record.ribbonLot.size() <= kRibbonLotMax && record.ribbonLot.find('\0') == std::string::npos);
  Check(record.printerName.size() <= kPrinterNameMax && record.printerName.find('\0') == std::string::npos);
  Check(record.ribbonRemaining >= 0);
  for (const std::int16_t value : {record.ribbonType, record.filmKind, record.cardThickness, record.startupInterface,
                                   record.addressMode, record.sessionTimeout, record.ipsecEnabled, record.ipsecAuth}) {
    Check(Byte(value));
  }
  return 0;
}
