// The outside conversion program: where it is and how one run of it goes.
#pragma once

#include "printeraccess/certconv/work_folder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk::certconv {

// The program's absolute host path from the product setting in the sysroot's
// registry, or the product's default when the setting is absent; nullopt for
// a setting that is not an absolute path in a REG_SZ.
std::optional<std::string> ProgramPath();

// How long a run may take before it is ended: the system waited without a
// bound, but a conversion takes a moment.
inline constexpr std::uint64_t kRunTimeLimitMs = 120'000;

struct RunOutcome {
  enum class Kind { kNotStarted, kExited, kTimedOut, kLost } kind = Kind::kNotStarted;
  int exitCode = -1;  // kExited only
};

// Runs `program` with `arguments` (the vector after the program's own name)
// in the work folder, its standard error in a fresh kErrorFile there and its
// standard output discarded. A password, when given, is written to its
// standard input and the input closed; otherwise the input is empty. No
// other descriptor of this process reaches the program. Waits for its end,
// at most kRunTimeLimitMs on the process's clock, then kills it.
RunOutcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const WorkFolder& folder,
                      std::optional<std::span<const std::uint8_t>> password);

// Writes all of `bytes` to `destination`, a stream socket, and reports
// whether they went; a peer that has gone is a failed write, never a signal.
bool SendAll(int destination, std::span<const std::uint8_t> bytes);

}  // namespace zk::certconv
