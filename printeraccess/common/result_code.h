// Outcome of every printer-access call. Zero is success, 1 to 5 ask the
// caller to try again after a pause of its own, negative values fall into
// families told apart by the high bits of the negated value.
#pragma once

#include <cstdint>

namespace zk {

using ResultCode = std::int32_t;

// Success and the try-again values.
inline constexpr ResultCode kResultSuccess = 0;
inline constexpr ResultCode kResultBusy = 1;           // target status BUSY
inline constexpr ResultCode kResultNotReadyD3 = 2;     // sense 02/D3/00
inline constexpr ResultCode kResultTargetHeld = 3;     // another card command holds the target
inline constexpr ResultCode kResultNotReadyD4 = 4;     // sense 02/D4/00
inline constexpr ResultCode kResultNotReadyD5 = 5;     // sense 02/D5/00

// Family bases, as -value AND the family mask.
inline constexpr std::uint32_t kFamilyMask = 0xFF000000u;
inline constexpr std::uint32_t kSubFamilyMask = 0xFFFF0000u;
inline constexpr std::uint32_t kSenseErrorBase = 0x01000000u;
inline constexpr std::uint32_t kTransportErrorBase = 0x02000000u;
inline constexpr std::uint32_t kSocketErrorBase = 0x03000000u;
inline constexpr std::uint32_t kNetLibraryErrorBase = 0x04000000u;
inline constexpr std::uint32_t kLibraryErrorBase = 0x09000000u;
inline constexpr std::uint32_t kMonitorErrorBase = 0x10000000u;

// TransportError sub-families (-value AND kSubFamilyMask).
inline constexpr std::uint32_t kTransportSrbStatusBase = 0x02010000u;
inline constexpr std::uint32_t kTransportHostStatusBase = 0x02020000u;
inline constexpr std::uint32_t kTransportTargetStatusBase = 0x02030000u;

// Negates a magnitude into a code without overflowing for any 32-bit value.
constexpr ResultCode NegativeCode(std::uint32_t magnitude) {
  return static_cast<ResultCode>(0u - magnitude);
}

// The magnitude of a negative code.
constexpr std::uint32_t Magnitude(ResultCode code) {
  return 0u - static_cast<std::uint32_t>(code);
}

// The 24-bit sense value: key byte x 0x10000 + additional sense code x 0x100
// + qualifier.
constexpr std::uint32_t SenseValue(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq) {
  return (std::uint32_t{key} << 16) | (std::uint32_t{asc} << 8) | ascq;
}

constexpr ResultCode SenseError(std::uint32_t sense24) {
  return NegativeCode(kSenseErrorBase + (sense24 & 0xFFFFFFu));
}

// A CHECK CONDITION turned into its result: the three not-ready states the
// printer reports as sense data are try-again values, the rest SenseError.
constexpr ResultCode ResultFromSense(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq) {
  if (key == 0x02 && ascq == 0x00) {
    switch (asc) {
      case 0xD3: return kResultNotReadyD3;
      case 0xD4: return kResultNotReadyD4;
      case 0xD5: return kResultNotReadyD5;
      default: break;
    }
  }
  return SenseError(SenseValue(key, asc, ascq));
}

// Unit attention values that callers single out.
inline constexpr ResultCode kSenseUnitAttention2800 = SenseError(0x062800);
inline constexpr ResultCode kSenseUnitAttention2900 = SenseError(0x062900);

// TransportError values.
inline constexpr ResultCode kTransportAllocFailed = NegativeCode(0x02000001u);
inline constexpr ResultCode kTransportTimeout = NegativeCode(0x02000004u);
inline constexpr ResultCode kTransportManagerNotReady = NegativeCode(0x02000006u);
inline constexpr ResultCode kTransportEventFailed = NegativeCode(0x02000007u);

constexpr ResultCode TransportSrbStatusError(std::uint8_t srbStatus) {
  return NegativeCode(kTransportSrbStatusBase + srbStatus);
}
constexpr ResultCode TransportHostStatusError(std::uint8_t hostStatus) {
  return NegativeCode(kTransportHostStatusBase + hostStatus);
}
constexpr ResultCode TransportTargetStatusError(std::uint8_t targetStatus) {
  return NegativeCode(kTransportTargetStatusBase + targetStatus);
}

// LibraryError values.
inline constexpr ResultCode kLibraryInvalidArgument = NegativeCode(0x09000001u);
inline constexpr ResultCode kLibraryNoPrinter = NegativeCode(0x09000002u);
inline constexpr ResultCode kLibraryOutOfMemory = NegativeCode(0x09000003u);
inline constexpr ResultCode kLibraryFirmwareFile = NegativeCode(0x09000004u);

// The port monitors' families.
constexpr ResultCode SocketError(std::uint32_t socketError) {
  return NegativeCode(kSocketErrorBase + socketError);
}
constexpr ResultCode NetLibraryError(std::uint32_t libraryCode) {
  return NegativeCode(kNetLibraryErrorBase + libraryCode);
}
constexpr ResultCode MonitorError(std::uint32_t n) {
  return NegativeCode(kMonitorErrorBase + n);
}

// Family predicates.
constexpr bool IsSuccess(ResultCode code) { return code == kResultSuccess; }
constexpr bool IsTryAgain(ResultCode code) { return code >= 1 && code <= 5; }

constexpr bool InFamily(ResultCode code, std::uint32_t base) {
  return code < 0 && (Magnitude(code) & kFamilyMask) == base;
}
constexpr bool IsSenseError(ResultCode code) { return InFamily(code, kSenseErrorBase); }
constexpr bool IsTransportError(ResultCode code) { return InFamily(code, kTransportErrorBase); }
constexpr bool IsSocketError(ResultCode code) { return InFamily(code, kSocketErrorBase); }
constexpr bool IsNetLibraryError(ResultCode code) { return InFamily(code, kNetLibraryErrorBase); }
constexpr bool IsLibraryError(ResultCode code) { return InFamily(code, kLibraryErrorBase); }
constexpr bool IsMonitorError(ResultCode code) { return InFamily(code, kMonitorErrorBase); }

// Inside TransportError: which sub-family (kTransportSrbStatusBase, ...).
constexpr std::uint32_t TransportSubFamily(ResultCode code) {
  return Magnitude(code) & kSubFamilyMask;
}

// The 24-bit sense value carried by a SenseError.
constexpr std::uint32_t SenseOf(ResultCode code) { return Magnitude(code) & 0xFFFFFFu; }

}  // namespace zk
