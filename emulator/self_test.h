// The printer's self-test (SEND DIAGNOSTIC): the type from the command and
// the five parameter bytes: 0, both sides (bit 4 of the pattern), the
// pattern's low four bits, the count high byte first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zk::emu {

struct DiagnosticRun {
  std::uint8_t type = 0;
  bool bothSides = false;
  std::uint8_t pattern = 0;  // the low four bits
  std::uint16_t count = 0;
  // The pattern as the host named it (15 one side, 31 both sides).
  int FullPattern() const { return pattern | (bothSides ? 0x10 : 0); }
  friend bool operator==(const DiagnosticRun&, const DiagnosticRun&) = default;
};

// nullopt for a run the printer refuses.
std::optional<DiagnosticRun> DiagnosticRunOf(std::uint8_t type, std::span<const std::uint8_t> parameters);

}  // namespace zk::emu
