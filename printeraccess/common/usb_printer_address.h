// A USB printer's address: host adapter and target (logical unit always 0).
// The USB port stores it as one byte, host adapter x 16 + target ("ScsiId").
#pragma once

#include <cstdint>
#include <optional>

namespace zk {

inline constexpr std::int32_t kMaxUsbTarget = 6;

struct UsbPrinterAddress {
  std::int32_t hostAdapter = 0;
  std::int32_t target = 0;

  friend constexpr bool operator==(const UsbPrinterAddress&, const UsbPrinterAddress&) = default;

  constexpr bool TargetValid() const { return target >= 0 && target <= kMaxUsbTarget; }

  // The registry byte; nullopt when the address does not fit in one.
  constexpr std::optional<std::uint8_t> ToScsiId() const {
    if (hostAdapter < 0 || hostAdapter > 15 || target < 0 || target > 15) return std::nullopt;
    return static_cast<std::uint8_t>(hostAdapter * 16 + target);
  }

  static constexpr UsbPrinterAddress FromScsiId(std::uint8_t scsiId) {
    return {scsiId >> 4, scsiId & 0x0F};
  }
};

}  // namespace zk
