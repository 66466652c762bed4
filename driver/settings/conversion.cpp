/*
 * Checks a device-mode conversion request, runs the printer step with flags chosen by mode, and
 * reports the result, the error to set and the size the caller should see. CDM_CONVERT copies and
 * modifies the given input; CDM_DRIVER_DEFAULT discards any input and only copies. Every other
 * mode fails.
 */
#include "driver/settings/conversion.h"

#include "driver/settings/devmode_layout.h"
#include "driver/settings/driver_settings.h"
#include "platform/win32/errors.h"

namespace zk::settings {

namespace {

constexpr LONG kConvertedSize = static_cast<LONG>(kPrivateDevmodeSize);

ConvertOutcome Fail(DWORD error) { return {FALSE, error}; }

bool Holds(std::optional<LONG> size, const std::optional<std::span<std::uint8_t>>& output) {
  // Dereferences `size`, so both callers check that it is present first. An absent output counts
  // as large enough.
  return *size >= kConvertedSize && (!output || output->size() >= kPrivateDevmodeSize);
}

}  // namespace

ConvertOutcome ConvertDevMode(DWORD mode, std::optional<std::span<const std::uint8_t>> input,
                              std::optional<std::span<std::uint8_t>> output, std::optional<LONG>& size,
                              const ConvertSettingsStep& settings) {
  DWORD flags = 0;
  switch (mode) {
    case CDM_CONVERT:
      if (!input || !output || !size) return Fail(ERROR_INVALID_PARAMETER);
      if (!Holds(size, output)) return Fail(ERROR_INSUFFICIENT_BUFFER);  // the size is left as it is
      flags = DM_COPY | DM_MODIFY;
      break;
    case CDM_DRIVER_DEFAULT:
      if (!size) return Fail(ERROR_INVALID_PARAMETER);
      if (!output || !Holds(size, output)) {
        // Reports the size needed, so the caller can retry with a larger buffer.
        size = kConvertedSize;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
      }
      flags = DM_COPY;
      input.reset();
      break;
    default:  // CDM_CONVERT351 included
      return Fail(ERROR_INVALID_PARAMETER);
  }

  // Both mode branches return early unless `output` is present, and the step gets only the
  // private-devmode prefix of it.
  switch (settings(flags, input, output->first(kPrivateDevmodeSize))) {
    case ConvertStepResult::kOpenFailed:
      return Fail(ERROR_INVALID_PARAMETER);
    case ConvertStepResult::kSettingsFailed:
      // A failed settings step reports size 0 and leaves the last error as it is.
      size = 0;
      return {FALSE, std::nullopt};
    case ConvertStepResult::kDone:
      break;
  }
  size = kConvertedSize;
  return {TRUE, std::nullopt};
}

}  // namespace zk::settings
