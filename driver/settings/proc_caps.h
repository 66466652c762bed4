// What the print processor can do for a job (N-up, page order, copies), from
// its capabilities value in the printer data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/win32/types.h"

namespace zk::settings {

// The printer-data value the driver reads the capabilities from.
inline constexpr char16_t kPrintProcCapsValueName[] = u"PrintProcCaps_NT EMF 1.006";

// PRINTPROCESSOR_CAPS_1: dwLevel, dwNupOptions, dwPageOrderFlags, dwNumberOfCopies.
inline constexpr std::size_t kPrintProcessorCaps1Size = 16;
inline constexpr DWORD kPrintProcessorCapsLevel = 1;
inline constexpr DWORD kBookletPageOrderBit = 0x2;

struct ProcCapsInfo {
  std::array<DWORD, 32> nupValues{};  // ascending, nupCount of them
  DWORD nupCount = 0;
  DWORD pageOrderFlags = 0;
  DWORD booklet = 0;
  DWORD copies = 0;
  friend bool operator==(const ProcCapsInfo&, const ProcCapsInfo&) = default;

  bool OffersNup(DWORD pagesPerSheet) const;
};

// The capabilities from the value's bytes (read with a buffer of 16 bytes);
// none when they are fewer than 16 or not of level 1.
std::optional<ProcCapsInfo> DecodePrintProcessorCaps(std::span<const std::uint8_t> value);

}  // namespace zk::settings
