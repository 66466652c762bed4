/*
 * Checks a SEND DIAGNOSTIC type and its parameter bytes, and unpacks an accepted run into a
 * DiagnosticRun; any refused run gives nullopt.
 */
#include "emulator/self_test.h"

#include "printeraccess/common/usb_commands.h"

namespace zk::emu {

std::optional<DiagnosticRun> DiagnosticRunOf(std::uint8_t type, std::span<const std::uint8_t> parameters) {
  namespace cmd = usbcmd;
  if (type < cmd::kDiagnosticTypeFirst || type > cmd::kDiagnosticTypeLast ||
      parameters.size() != cmd::kDiagnosticParameterSize) {
    return std::nullopt;
  }
  const std::uint8_t pattern = parameters[2];
  // The count is big-endian over bytes 3 and 4: bytes 0x01, 0x2C give 300.
  const int count = parameters[3] * 256 + parameters[4];
  // Both sides comes from byte 1, so a pattern byte above 0x0F is refused here.
  if (pattern > 0x0F || !cmd::DiagnosticPatternValid(pattern) || count > cmd::kDiagnosticMaxCount) {
    return std::nullopt;
  }
  return DiagnosticRun{type, parameters[1] != 0, pattern, static_cast<std::uint16_t>(count)};
}

}  // namespace zk::emu
