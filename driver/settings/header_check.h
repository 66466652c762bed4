// Reading a caller's device mode, which may be any driver's, any version's,
// and shorter than 220 bytes; and the checks that tell this driver's record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "driver/settings/devmode_layout.h"
#include "driver/settings/printer_name.h"

namespace zk::settings {

// A caller's device mode over the bytes the caller vouches for (normally
// dmSize + dmDriverExtra). A public field counts as present only when it lies
// wholly inside both dmSize and those bytes.
class CallerDevmode {
 public:
  explicit CallerDevmode(std::span<const std::uint8_t> bytes);

  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  bool HasHeader() const { return bytes_.size() >= dm::kHeaderEnd; }
  // Header words; 0 when the bytes do not reach them.
  WORD SpecVersion() const;
  WORD DriverVersion() const;
  WORD Size() const;
  WORD DriverExtra() const;
  // dmFields; 0 when absent.
  DWORD Fields() const;
  std::optional<SHORT> Short(std::size_t offset) const;
  std::optional<DWORD> Dword(std::size_t offset) const;
  // dmDeviceName up to its first NUL, within its field and the bytes.
  std::u16string DeviceName() const;

 private:
  std::size_t PublicEnd() const;
  std::span<const std::uint8_t> bytes_;
};

// DevmodeMismatchBit set of a caller's device mode for a printer; 0 = this
// driver's complete record for this printer. An absent name skips the name test.
DWORD DevmodeMismatchBits(std::span<const std::uint8_t> devmode, PrinterName printerName);

// Header and signature are this driver's.
bool CheckDevmodeHeader(std::span<const std::uint8_t> devmode);
// CheckDevmodeHeader and the device-name test.
bool CheckDevmodeForPrinter(std::span<const std::uint8_t> devmode, PrinterName printerName);

}  // namespace zk::settings
