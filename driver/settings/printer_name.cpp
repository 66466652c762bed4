/*
 * Reduces printer names to comparable short forms and derives the record's device name, all by
 * trimming views of the given text.
 */
#include "driver/settings/printer_name.h"

#include <algorithm>

namespace zk::settings {

PrinterName PrinterNameArg(const char16_t* name) {
  if (name == nullptr) return std::nullopt;
  return std::u16string_view(name);
}

std::optional<std::u16string> GetPrinterShortName(PrinterName name, int mode) {
  if (!name) return std::nullopt;
  std::u16string_view text = *name;
  if (mode == kShortNameAfterServer) {
    const auto slash = text.rfind(u'\\');
    // Example: \\srv\Card,x becomes Card,x here and Card after the comma cut; any mode other than
    // 2 keeps \\srv\Card.
    if (slash != std::u16string_view::npos) text.remove_prefix(slash + 1);
  }
  text = text.substr(0, text.find(u','));
  return std::u16string(text.substr(0, kShortNameMaxChars));
}

bool DeviceNameMatches(PrinterName printerName, std::u16string_view deviceName) {
  const auto printer = GetPrinterShortName(printerName, kShortNameAfterServer);
  const auto device = GetPrinterShortName(deviceName, kShortNameAfterServer);
  if (!printer || !device) return true;
  const std::size_t n = std::min(printer->size(), device->size());
  // Only the shorter length is compared, so Card and Card 2 match and an empty name matches
  // anything.
  return printer->compare(0, n, *device, 0, n) == 0;
}

std::u16string_view DeviceNameForRecord(std::u16string_view printerName) {
  return printerName.substr(0, printerName.find(u','));
}

}  // namespace zk::settings
