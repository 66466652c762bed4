// DrvEscape: the standard query escape, SETCOPYCOUNT and the private
// escapes. An input shorter than what an escape reads counts as absent; an
// output is written only within the size the caller gave.
#include <cstdint>
#include <optional>
#include <span>

#include "driver/graphics/core/card_control.h"
#include "driver/graphics/core/device_setting.h"
#include "driver/graphics/core/drv_functions.h"
#include "driver/graphics/core/escape_records.h"
#include "driver/graphics/core/guarded.h"
#include "driver/graphics/core/pdev.h"
#include "driver/graphics/core/spool_output.h"
#include "driver/graphics/datatext/data_text.h"
#include "platform/codec/little_endian.h"

namespace zk::graphics {

namespace {

constexpr ULONG kSupported = 1;
constexpr ULONG kNotSupported = 0;

std::span<const std::uint8_t> InputOf(ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr) return {};
  return {static_cast<const std::uint8_t*>(pvIn), cjIn};
}

std::span<std::uint8_t> OutputOf(ULONG cjOut, void* pvOut) {
  if (pvOut == nullptr) return {};
  return {static_cast<std::uint8_t*>(pvOut), cjOut};
}

template <class T>
std::optional<T> ReadInput(std::span<const std::uint8_t> input) {
  if (input.size() < sizeof(T)) return std::nullopt;
  return le::Load<T>(input, 0);
}

// SETCOPYCOUNT: the count stays the device's own; the job-start record
// takes its copies from the job's settings.
ULONG SetCopyCount(DriverPdev& pdev, std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
  pdev.derived.copies = ReadInput<DWORD>(input).value_or(pdev.derived.copies);
  if (output.size() >= sizeof(DWORD)) le::Store<DWORD>(output, 0, pdev.derived.copies);
  return 1;
}

// A data escape writes its input whole as one record when the job's options
// allow that record.
ULONG DataEscape(DriverPdev& pdev, spool::SpoolRecordType type, std::span<const std::uint8_t> input) {
  if (!datatext::DataRecordAllowed(type, datatext::DataTextOptions::From(pdev.settings.devmode))) return 0;
  return WriteSpoolRecord(pdev, type, input) ? 1 : 0;
}

ULONG PrivateEscape(DriverPdev& pdev, ULONG escape, std::span<const std::uint8_t> input,
                    std::span<std::uint8_t> output) {
  if (escape == ESC_DEVICE_SETTING) return DeviceSettingEscape(pdev, input, output);
  if (input.empty()) return 0;
  if (escape == ESC_CARD_CONTROL) return CardControlEscape(pdev, input, output);
  const auto type = DataEscapeRecord(escape);
  return type ? DataEscape(pdev, *type, input) : kNotSupported;
}

}  // namespace

}  // namespace zk::graphics

extern "C" ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  using namespace zk::graphics;
  const auto input = InputOf(cjIn, pvIn);
  const auto output = OutputOf(cjOut, pvOut);
  const bool query = iEsc == QUERYESCSUPPORT;
  std::optional<ULONG> escape = iEsc;
  if (query) {
    const auto asked = ReadInput<std::uint16_t>(input);
    escape = asked ? std::optional<ULONG>(*asked) : std::nullopt;
  }
  DriverPdev* pdev = CheckedPdev(pso);
  if (pdev == nullptr || !escape) return kNotSupported;

  switch (*escape) {
    case QUERYESCSUPPORT:
      return kSupported;
    case SETCOPYCOUNT:
      return query ? kSupported : SetCopyCount(*pdev, input, output);
    case PASSTHROUGH:
    case GETTECHNOLOGY:
      return kNotSupported;
    default:
      if (!IsPrivateEscape(*escape)) return kNotSupported;
      if (query) return kSupported;
      return Guarded<ULONG>(kNotSupported, [&] { return PrivateEscape(*pdev, *escape, input, output); });
  }
}
