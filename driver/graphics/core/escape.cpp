// DrvEscape: the standard query escape and SETCOPYCOUNT. An input shorter
// than what an escape reads counts as absent; an output is written only when
// it is large enough.
#include <cstdint>
#include <cstring>
#include <optional>

#include "driver/graphics/core/drv_functions.h"
#include "driver/graphics/core/pdev.h"
#include "platform/codec/little_endian.h"

namespace zk::graphics {

namespace {

constexpr ULONG QUERYESCSUPPORT = 8;
constexpr ULONG SETCOPYCOUNT = 17;
constexpr ULONG PASSTHROUGH = 19;
constexpr ULONG GETTECHNOLOGY = 20;

constexpr ULONG kSupported = 1;
constexpr ULONG kNotSupported = 0;

template <class T>
std::optional<T> ReadInput(ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr || cjIn < sizeof(T)) return std::nullopt;
  return le::Load<T>(std::span(static_cast<const std::uint8_t*>(pvIn), sizeof(T)), 0);
}

template <class T>
void WriteOutput(ULONG cjOut, void* pvOut, T value) {
  if (pvOut == nullptr || cjOut < sizeof(T)) return;
  le::Store<T>(std::span(static_cast<std::uint8_t*>(pvOut), sizeof(T)), 0, value);
}

// SETCOPYCOUNT: the count stays the device's own; the job-start record
// takes its copies from the job's settings.
ULONG SetCopyCount(DriverPdev& pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  pdev.derived.copies = ReadInput<DWORD>(cjIn, pvIn).value_or(pdev.derived.copies);
  WriteOutput<DWORD>(cjOut, pvOut, pdev.derived.copies);
  return 1;
}

}  // namespace

}  // namespace zk::graphics

extern "C" ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  using namespace zk::graphics;
  const bool query = iEsc == QUERYESCSUPPORT;
  std::optional<ULONG> escape = iEsc;
  if (query) {
    const auto asked = ReadInput<std::uint16_t>(cjIn, pvIn);
    escape = asked ? std::optional<ULONG>(*asked) : std::nullopt;
  }
  DriverPdev* pdev = CheckedPdev(pso);
  if (pdev == nullptr || !escape) return kNotSupported;

  switch (*escape) {
    case QUERYESCSUPPORT:
      return kSupported;
    case SETCOPYCOUNT:
      return query ? kSupported : SetCopyCount(*pdev, cjIn, pvIn, cjOut, pvOut);
    case PASSTHROUGH:
    case GETTECHNOLOGY:
      return kNotSupported;
    default:
      // The private escapes join here.
      return kNotSupported;
  }
}
