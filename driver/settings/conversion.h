// DrvConvertDevMode without the spooler: the checks on mode, buffers and
// size, the GetDriverSettings flags it asks for, and the size it reports.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/win32/types.h"

namespace zk::settings {

inline constexpr DWORD CDM_CONVERT = 1;
inline constexpr DWORD CDM_CONVERT351 = 2;
inline constexpr DWORD CDM_DRIVER_DEFAULT = 4;

enum class ConvertStepResult { kDone, kOpenFailed, kSettingsFailed };

// The printer's part of a conversion: open the printer by name without
// defaults, run GetDriverSettings with `flags` and `input` (absent: none) into
// `output`, close the printer.
using ConvertSettingsStep = std::function<ConvertStepResult(
    DWORD flags, std::optional<std::span<const std::uint8_t>> input, std::span<std::uint8_t> output)>;

struct ConvertOutcome {
  BOOL result = FALSE;
  std::optional<DWORD> lastError;  // the error to set; absent: leave it as it is
};

// `input` and `output` are absent when the caller passed none; `output` spans
// the caller's buffer. `size` is absent when the caller passed no size
// pointer; otherwise it is updated as the caller's is.
ConvertOutcome ConvertDevMode(DWORD mode, std::optional<std::span<const std::uint8_t>> input,
                              std::optional<std::span<std::uint8_t>> output, std::optional<LONG>& size,
                              const ConvertSettingsStep& settings);

}  // namespace zk::settings
