// Per-target state shared by the processes of one build: the busy mark that
// keeps two card commands off one printer, and the command log. Targets
// outside 0..6, negative ones included, never index the shared arrays.
#pragma once

#include <cstdint>
#include <span>

#include "printeraccess/common/result_code.h"

namespace zk::usb {

// 0 when the mark was free and is now taken with `operation`; 3 when it was
// taken, the target is outside 0..6 or the section is not available.
ResultCode TakeTargetSlot(int target, std::uint32_t operation);
// 3 when the mark is taken or the target is outside 0..6, else 0.
ResultCode IsTargetBusy(int target);
void ReleaseTargetSlot(int target);

// The value a result is logged as: the try-again results 2, 4 and 5 stand
// for the sense values they come from.
ResultCode LoggedResult(ResultCode result);

// `cdb` holds the command block (6, 10 or 12 bytes).
void LogCommandStart(int target, std::span<const std::uint8_t> cdb);
void LogCommandEnd(int target, ResultCode result);

}  // namespace zk::usb
