// The optional throughput report of a port: the job's size and duration,
// written to the debugger output and shown to the logged-on users.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zk::portmon {

inline constexpr std::u16string_view kThroughputTitle = u"QL-ZOZ Print Throuput";

std::u16string ThroughputText(std::u16string_view printer, std::u16string_view document, std::uint32_t bytes,
                              std::uint32_t elapsedMs);

// Shows the text to the active sessions; on systems whose version code is
// at most 103 in a system-modal message box, waiting for its button. The
// last response.
DWORD ShowSessionMessage(std::u16string_view text);

}  // namespace zk::portmon
