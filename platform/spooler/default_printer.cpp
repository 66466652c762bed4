#include "platform/spooler/default_printer.h"

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"

namespace zk::spooler {

std::u16string DefaultDeviceText(std::u16string_view printer, std::u16string_view port) {
  return std::u16string(printer) + u",winspool," + std::u16string(port);
}

DWORD WriteDefaultDevice(std::u16string_view printer, std::u16string_view port) {
  registry::RegKey key;
  if (const LONG error = key.Create(HKEY_CURRENT_USER, kUserWindowsKey)) return static_cast<DWORD>(error);
  return static_cast<DWORD>(registry::SetString(key.Get(), kDefaultDeviceValue, DefaultDeviceText(printer, port)));
}

std::optional<std::u16string> DefaultPrinterName() {
  registry::RegKey key;
  if (key.Open(HKEY_CURRENT_USER, kUserWindowsKey, KEY_QUERY_VALUE) != 0) return std::nullopt;
  std::u16string device;
  if (registry::GetString(key.Get(), kDefaultDeviceValue, device) != 0) return std::nullopt;
  device.resize(std::min(device.size(), device.find(u',')));
  if (device.empty()) return std::nullopt;
  return device;
}

}  // namespace zk::spooler
