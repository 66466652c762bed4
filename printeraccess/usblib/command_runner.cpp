/*
 * Builds command blocks and runs one command. RunCommand checks that both ids fit in a byte,
 * allocates the request blocks, applies the request's guard to the target's busy mark, then hands
 * the block, data direction and buffer to ExecuteCommand.
 */
#include "printeraccess/usblib/command_runner.h"

#include "printeraccess/usblib/target_state.h"

namespace zk::usb {

CommandRequest Command6(std::uint8_t opcode, Guard guard) {
  // cdb{} zeroes every byte, so only the operation code and whatever the caller writes later are
  // nonzero.
  CommandRequest request{.guard = guard, .kind = CdbKind::k6};
  request.cdb[0] = opcode;
  return request;
}

CommandRequest Command10(std::uint8_t opcode, Guard guard) {
  CommandRequest request{.guard = guard, .kind = CdbKind::k10};
  request.cdb[0] = opcode;
  return request;
}

// Example: length 0x012345 at 2 gives cdb[2..4] = 01 23 45; bits above 24 are dropped.
void PutLength24(CommandRequest& request, std::size_t at, std::uint32_t length) {
  request.cdb[at] = static_cast<std::uint8_t>(length >> 16);
  request.cdb[at + 1] = static_cast<std::uint8_t>(length >> 8);
  request.cdb[at + 2] = static_cast<std::uint8_t>(length);
}

void PutLength16(CommandRequest& request, std::size_t at, std::uint32_t length) {
  request.cdb[at] = static_cast<std::uint8_t>(length >> 8);
  request.cdb[at + 1] = static_cast<std::uint8_t>(length);
}

ResultCode RunCommand(std::int32_t hostAdapter, std::int32_t target, const CommandRequest& request) {
  if (!FitsInByte(hostAdapter) || !FitsInByte(target)) return kLibraryInvalidArgument;
  ScsiCommand command(hostAdapter, target);
  // Blocks are allocated before the guard runs, so a failed allocation returns before the busy
  // mark is taken.
  if (const ResultCode allocated = command.AllocateRequestBlocks(); allocated != kResultSuccess) return allocated;
  bool taken = false;
  switch (request.guard) {
    case Guard::kNone: break;
    case Guard::kTest:
      if (IsTargetBusy(target) != kResultSuccess) return kResultTargetHeld;
      break;
    case Guard::kTake:
      // taken tells ExecuteCommand that this call took the mark.
      if (TakeTargetSlot(target, request.cdb[0]) != kResultSuccess) return kResultTargetHeld;
      taken = true;
      break;
  }
  const std::uint8_t direction = request.direction == Direction::kOut ? kFlagDataOut : 0;
  // With no direction, data and length are ignored even when set: null and 0 are passed.
  const std::uint32_t length = request.direction == Direction::kNone ? 0 : request.length;
  return command.ExecuteCommand(direction, request.kind, request.cdb,
                                request.direction == Direction::kNone ? nullptr : request.data, length, taken);
}

}  // namespace zk::usb
