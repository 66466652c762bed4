// One command of the USB command set from start to end: the command object
// and its request blocks, the target's busy mark as the command's class
// asks, the execution and the release.
#pragma once

#include <array>
#include <cstdint>

#include "printeraccess/common/result_code.h"
#include "printeraccess/usblib/scsi_command.h"

namespace zk::usb {

// What a command does with its target's busy mark: takes it for the time it
// runs, only tests it, or ignores it.
enum class Guard : std::uint8_t { kNone, kTest, kTake };

enum class Direction : std::uint8_t { kNone, kIn, kOut };

struct CommandRequest {
  Guard guard = Guard::kNone;
  CdbKind kind = CdbKind::k10;
  std::array<std::uint8_t, 12> cdb{};
  Direction direction = Direction::kNone;
  void* data = nullptr;
  std::uint32_t length = 0;
};

// A 6- or 10-byte command block with its operation code.
CommandRequest Command6(std::uint8_t opcode, Guard guard);
CommandRequest Command10(std::uint8_t opcode, Guard guard);

// Stores a 24-bit length big-endian at cdb[at..at+2]; 16 bits at cdb[at..at+1].
void PutLength24(CommandRequest& request, std::size_t at, std::uint32_t length);
void PutLength16(CommandRequest& request, std::size_t at, std::uint32_t length);

// Host adapter, target and buffer id each travel as one byte: a value that
// does not fit is refused, never cut to another printer's or buffer's.
constexpr bool FitsInByte(std::int32_t value) { return value >= 0 && value <= 0xFF; }

// -0x09000001 for a host adapter or target that does not fit in a byte; 3
// when the guard finds the target held (a target above 6 counts as held);
// -0x02000001 without request blocks; else the command's result.
ResultCode RunCommand(std::int32_t hostAdapter, std::int32_t target, const CommandRequest& request);

}  // namespace zk::usb
