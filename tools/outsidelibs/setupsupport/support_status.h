// The stand-in setup-support library's per-thread status and its fault
// table: a file in the sysroot through which a test makes a call fail with
// an error the sysroot's state cannot produce (a catalogue or signature
// error, say).
//
//   <state>/setupsupport/faults, one line per fault:
//     <ordinal> <error> [<detail> [<times>]]
//   numbers in decimal or 0x hex; <times> calls of that ordinal fail (all
//   when absent), the line's count going down by one per call.
#pragma once

#include "platform/win32/types.h"
#include "tools/outsidelibs/setupsupport/restart_request.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zk::setupsupport {

struct Status {
  DWORD error = 0;
  std::int32_t detail = 0;
};

std::filesystem::path FaultFile();

// Every call but GetLastStatus starts here: the thread's status is cleared
// and a fault of the ordinal, if one is set, is taken. A taken fault is
// already the status and the thread's last error.
std::optional<Status> Enter(int ordinal);

// 0 with the status and the thread's last error set.
std::int32_t Fail(DWORD error, std::int32_t detail = 0);
// 1 with the detail kept for GetLastStatus.
std::int32_t Succeed(std::int32_t detail = 0);
Status LastStatus();

}  // namespace zk::setupsupport
