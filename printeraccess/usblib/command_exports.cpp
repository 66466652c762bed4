// The exports of one command each: arguments checked before anything is
// sent, then the command block, its data and its guard.
#include <algorithm>
#include <vector>

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/command_runner.h"
#include "printeraccess/usblib/export_guard.h"
#include "printeraccess/usblib/usblib_exports.h"

namespace {

using namespace zk;
using namespace zk::usb;
namespace cmd = zk::usbcmd;

// Negatives are rejected before the unsigned cast. Otherwise -1 would become 0xFFFFFFFF and be
// compared as a huge length.
constexpr bool LengthValid(INT length, std::uint32_t limit = cmd::kMaxTransferLength) {
  return length >= 0 && static_cast<std::uint32_t>(length) <= limit;
}

// Works on a copy of the request, setting direction, pointer and length together so they always
// match.
CommandRequest DataIn(CommandRequest request, void* data, std::uint32_t length) {
  request.direction = Direction::kIn;
  request.data = data;
  request.length = length;
  return request;
}

CommandRequest DataOut(CommandRequest request, const void* data, std::uint32_t length) {
  request.direction = Direction::kOut;
  request.data = const_cast<void*>(data);  // only read: the transfer goes out
  request.length = length;
  return request;
}

// Every medium-control command goes through here, with four command-block bytes and Guard::kTake.
ResultCode MediumControl(INT hostAdapter, INT target, std::uint8_t function, std::uint8_t option,
                         std::uint8_t option2, std::uint8_t value) {
  CommandRequest request = Command10(cmd::kMediumControl, Guard::kTake);
  request.cdb[cmd::kMediumFunctionByte] = function;
  request.cdb[cmd::kMediumOptionByte] = option;
  request.cdb[cmd::kMediumOption2Byte] = option2;
  request.cdb[cmd::kMediumValueByte] = value;
  return RunCommand(hostAdapter, target, request);
}

// Only the lowest bit counts. A flag of 2 gives 0 and a flag of 3 gives 1, so an even non-zero
// value is treated as off.
std::uint8_t Bit(INT flag) { return static_cast<std::uint8_t>(flag & 1); }

ResultCode CardMove(INT hostAdapter, INT target, std::uint8_t function, INT position, INT turnFlag, INT optionFlag,
                    INT finalFlag) {
  // Position is checked here, inside the caller's Guarded call, unlike the other exports, which
  // check before guarding.
  if (position < 0 || position > cmd::kMaxCardPosition) return kLibraryInvalidArgument;
  // The turn and option flags become bits of option2. The final flag takes the option byte and the
  // position takes the value byte.
  const auto option2 = static_cast<std::uint8_t>((Bit(turnFlag) ? cmd::kTurnBit : 0) | (Bit(optionFlag) ? cmd::kOptionBit : 0));
  return MediumControl(hostAdapter, target, function, Bit(finalFlag), option2, static_cast<std::uint8_t>(position));
}

}  // namespace

extern "C" INT ZKCMD_TestUnitReady(INT hostAdapter, INT target) {
  // TestUnitReady runs under Guard::kTest, while RezeroUnit below takes Guard::kTake.
  return Guarded([&] { return RunCommand(hostAdapter, target, Command6(cmd::kTestUnitReady, Guard::kTest)); });
}

extern "C" INT ZKCMD_RezeroUnit(INT hostAdapter, INT target) {
  return Guarded([&] { return RunCommand(hostAdapter, target, Command6(cmd::kRezeroUnit, Guard::kTake)); });
}

extern "C" INT ZKCMD_StandardInquiry(INT hostAdapter, INT target, BYTE* data) {
  if (data == nullptr) return kLibraryInvalidArgument;
  return Guarded([&] {
    CommandRequest request = Command6(cmd::kInquiry, Guard::kNone);
    // The allocation length in byte 4 equals the transfer size, so data must hold kInquirySize
    // bytes.
    request.cdb[4] = static_cast<std::uint8_t>(printer::kInquirySize);
    return RunCommand(hostAdapter, target, DataIn(request, data, printer::kInquirySize));
  });
}

extern "C" INT ZKCMD_ModeSense(INT hostAdapter, INT target, INT pageControl, INT pageCode, BYTE* buffer) {
  // The page code must name a known mode page. Its senseLength gives both the allocation length
  // and the bytes buffer must hold.
  const printer::ModePageDefinition* page =
      pageCode >= 0 && pageCode <= 0xFF ? printer::FindModePage(static_cast<std::uint8_t>(pageCode)) : nullptr;
  if (page == nullptr || buffer == nullptr) return kLibraryInvalidArgument;
  return Guarded([&] {
    CommandRequest request = Command6(cmd::kModeSense, Guard::kTest);
    request.cdb[2] = static_cast<std::uint8_t>((pageCode & cmd::kPageCodeMask) |
                                               (pageControl != 0 ? cmd::kModeSensePageControlBit : 0));
    request.cdb[4] = static_cast<std::uint8_t>(page->senseLength);
    return RunCommand(hostAdapter, target, DataIn(request, buffer, static_cast<std::uint32_t>(page->senseLength)));
  });
}

extern "C" INT ZKCMD_ModeSelect(INT hostAdapter, INT target, INT savePages, INT pageCode, const BYTE* data) {
  const printer::ModePageDefinition* page =
      pageCode >= 0 && pageCode <= 0xFF ? printer::FindModePage(static_cast<std::uint8_t>(pageCode)) : nullptr;
  // Pages with a selectLength of zero can be sensed but not selected, so they are rejected here.
  if (page == nullptr || page->selectLength == 0 || data == nullptr) return kLibraryInvalidArgument;
  return Guarded([&] {
    CommandRequest request = Command6(cmd::kModeSelect, Guard::kNone);
    // savePages is masked to the save bit, so other bits of it are ignored.
    request.cdb[1] = static_cast<std::uint8_t>(cmd::kModeSelectPageFormat | (savePages & cmd::kModeSelectSaveBit));
    request.cdb[2] = static_cast<std::uint8_t>(pageCode & cmd::kPageCodeMask);
    request.cdb[4] = static_cast<std::uint8_t>(page->selectLength);
    return RunCommand(hostAdapter, target, DataOut(request, data, static_cast<std::uint32_t>(page->selectLength)));
  });
}

extern "C" INT ZKCMD_LogSense(INT hostAdapter, INT target, INT logPage, BYTE* buffer) {
  std::uint32_t length = 0;
  // Only the counter and status log pages are accepted. Each has a fixed size that sets both the
  // 16-bit length at byte 7 and the transfer.
  if (logPage == printer::kCounterLogPageCode) length = printer::kCounterLogPageSize;
  if (logPage == printer::kStatusLogPageCode) length = printer::kStatusLogPageSize;
  if (length == 0 || buffer == nullptr) return kLibraryInvalidArgument;
  return Guarded([&] {
    CommandRequest request = Command10(cmd::kLogSense, Guard::kTest);
    request.cdb[2] = static_cast<std::uint8_t>(cmd::kLogSensePageBase + (logPage & cmd::kPageCodeMask));
    PutLength16(request, 7, length);
    return RunCommand(hostAdapter, target, DataIn(request, buffer, length));
  });
}

extern "C" INT ZKCMD_LogSelect(INT hostAdapter, INT target, INT resetType) {
  // The reset type is validated first and then written to byte 3 as is.
  if (!cmd::LogResetTypeValid(resetType)) return kLibraryInvalidArgument;
  return Guarded([&] {
    CommandRequest request = Command10(cmd::kLogSelect, Guard::kNone);
    request.cdb[1] = cmd::kLogSelectByte1;
    request.cdb[2] = cmd::kLogSelectByte2;
    request.cdb[3] = static_cast<std::uint8_t>(resetType);
    return RunCommand(hostAdapter, target, request);
  });
}

extern "C" INT ZKCMD_SendDiagnostic(INT hostAdapter, INT target, INT type, INT pattern, INT count) {
  // Type, pattern and count are all checked before anything is sent, with count between 0 and
  // kDiagnosticMaxCount.
  if (type < cmd::kDiagnosticTypeFirst || type > cmd::kDiagnosticTypeLast || !cmd::DiagnosticPatternValid(pattern) ||
      count < 0 || count > cmd::kDiagnosticMaxCount) {
    return kLibraryInvalidArgument;
  }
  return Guarded([&] {
    // The pattern's bit 4 goes to byte 1 and its low nibble to byte 2, and the count is big-endian
    // in bytes 3 to 4. A pattern of 0x13 with a count of 300 gives {0, 1, 3, 1, 44}.
    const std::array<std::uint8_t, cmd::kDiagnosticParameterSize> parameters{
        0, static_cast<std::uint8_t>((pattern >> 4) & 1), static_cast<std::uint8_t>(pattern & 0x0F),
        static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    CommandRequest request = Command6(cmd::kSendDiagnostic, Guard::kNone);
    request.cdb[1] = static_cast<std::uint8_t>(type & cmd::kDiagnosticTypeMask);
    request.cdb[4] = static_cast<std::uint8_t>(parameters.size());
    return RunCommand(hostAdapter, target, DataOut(request, parameters.data(), parameters.size()));
  });
}

extern "C" INT ZKCMD_ReadPosition(INT hostAdapter, INT target, BYTE* position) {
  if (position == nullptr) return kLibraryInvalidArgument;
  return Guarded([&] {
    // position must hold kCardPositionSize bytes.
    return RunCommand(hostAdapter, target,
                      DataIn(Command10(cmd::kReadPosition, Guard::kTest), position, printer::kCardPositionSize));
  });
}

extern "C" INT ZKCMD_ImageOut(INT hostAdapter, INT target, const BYTE* data, INT length, INT plane, INT sideFlag) {
  // plane must be within 0 to kMaxPlane, and length between 0 and kMaxTransferLength.
  if (data == nullptr || plane < 0 || plane > cmd::kMaxPlane || !LengthValid(length)) return kLibraryInvalidArgument;
  return Guarded([&] {
    CommandRequest request = Command10(cmd::kImageOut, Guard::kTake);
    // Byte 2 carries the plane bits and the side bit. The 24-bit length at kLongLengthByte matches
    // the data sent.
    request.cdb[2] = static_cast<std::uint8_t>((plane & cmd::kImagePlaneBits) | (Bit(sideFlag) ? cmd::kImageSideBit : 0));
    PutLength24(request, cmd::kLongLengthByte, static_cast<std::uint32_t>(length));
    return RunCommand(hostAdapter, target, DataOut(request, data, static_cast<std::uint32_t>(length)));
  });
}

extern "C" INT ZKCMD_DefineLUT(INT hostAdapter, INT target, INT tableNumber, INT length, const BYTE* data) {
  // The table's own 16-bit length and the block's 16-bit parameter length
  // (header included) must both hold it.
  if (!cmd::LutTableValid(tableNumber) || data == nullptr ||
      !LengthValid(length, cmd::kMaxLutLength - cmd::kLutHeaderSize)) {
    return kLibraryInvalidArgument;
  }
  return Guarded([&] {
    // The block is the LUT header followed by the table data. The table number is shifted into
    // byte 1, and the data length is big-endian in bytes 3 to 4, so a length of 1000 gives 3 and
    // 232.
    std::vector<std::uint8_t> parameters(cmd::kLutHeaderSize + static_cast<std::size_t>(length));
    parameters[1] = static_cast<std::uint8_t>(tableNumber << cmd::kLutTableShift);
    parameters[3] = static_cast<std::uint8_t>(length >> 8);
    parameters[4] = static_cast<std::uint8_t>(length);
    std::copy_n(data, length, parameters.begin() + cmd::kLutHeaderSize);
    CommandRequest request = Command10(cmd::kDefineLut, Guard::kNone);
    request.cdb[1] = cmd::kDefineLutByte1;
    // Byte 7 holds the whole block size, header included, which is why the length limit above
    // subtracts kLutHeaderSize.
    PutLength16(request, 7, static_cast<std::uint32_t>(parameters.size()));
    return RunCommand(hostAdapter, target,
                      DataOut(request, parameters.data(), static_cast<std::uint32_t>(parameters.size())));
  });
}

extern "C" INT ZKCMD_Print(INT hostAdapter, INT target, INT panel, INT sideFlag, INT finalFlag) {
  // At least one bit of kPanelBits must be set.
  if ((panel & cmd::kPanelBits) == 0) return kLibraryInvalidArgument;
  return Guarded([&] {
    // The low 7 panel bits shift up one place and the final flag fills bit 0. Panel 0x05 with
    // final 1 gives 0x0B.
    const auto option = static_cast<std::uint8_t>(((panel & 0x7F) << 1) | Bit(finalFlag));
    return MediumControl(hostAdapter, target, cmd::medium::kPrint, option, Bit(sideFlag) ? cmd::kSideBit : 0, 0);
  });
}

extern "C" INT ZKCMD_SecurityPrint(INT hostAdapter, INT target, INT panel, INT sideFlag, INT finalFlag) {
  // Only the one security panel value is accepted. The option byte is then fixed, apart from the
  // final bit.
  if (panel != cmd::kSecurityPanelValue) return kLibraryInvalidArgument;
  return Guarded([&] {
    const auto option = static_cast<std::uint8_t>(cmd::kSecurityPanelBit | Bit(finalFlag));
    return MediumControl(hostAdapter, target, cmd::medium::kSecurityPrint, option, Bit(sideFlag) ? cmd::kSideBit : 0,
                         0);
  });
}

extern "C" INT ZKCMD_LoadCard(INT hostAdapter, INT target, INT position, INT turnFlag, INT optionFlag,
                              INT finalFlag) {
  return Guarded([&] {
    return CardMove(hostAdapter, target, cmd::medium::kLoadCard, position, turnFlag, optionFlag, finalFlag);
  });
}

extern "C" INT ZKCMD_MoveCard(INT hostAdapter, INT target, INT position, INT turnFlag, INT optionFlag,
                              INT finalFlag) {
  return Guarded([&] {
    return CardMove(hostAdapter, target, cmd::medium::kMoveCard, position, turnFlag, optionFlag, finalFlag);
  });
}

// The three retransfer exports differ only in their function code. Each sends just the final bit.
extern "C" INT ZKCMD_RetransferAndEject(INT hostAdapter, INT target, INT finalFlag) {
  return Guarded([&] {
    return MediumControl(hostAdapter, target, cmd::medium::kRetransferAndEject, Bit(finalFlag), 0, 0);
  });
}

extern "C" INT ZKCMD_RetransferAndTurn(INT hostAdapter, INT target, INT finalFlag) {
  return Guarded([&] {
    return MediumControl(hostAdapter, target, cmd::medium::kRetransferAndTurn, Bit(finalFlag), 0, 0);
  });
}

extern "C" INT ZKCMD_Retransfer(INT hostAdapter, INT target, INT finalFlag) {
  return Guarded([&] { return MediumControl(hostAdapter, target, cmd::medium::kRetransfer, Bit(finalFlag), 0, 0); });
}

extern "C" INT ZKCMD_ICControl(INT hostAdapter, INT target, INT stationFlag, INT phaseFlag) {
  return Guarded([&] {
    CommandRequest request = Command10(cmd::kIcControl, Guard::kNone);
    // The station uses only its low bit, but any non-zero phase sets the phase bit. Flags of 2 and
    // 2 give the phase bit alone.
    request.cdb[1] = static_cast<std::uint8_t>((Bit(stationFlag) ? cmd::kIcStationBit : 0) |
                                               (phaseFlag != 0 ? cmd::kIcPhaseBit : 0));
    return RunCommand(hostAdapter, target, request);
  });
}

extern "C" INT ZKCMD_PasswordSet(INT hostAdapter, INT target, INT type, const BYTE* value8, const BYTE* value16) {
  // value8 must hold kPasswordShortSize bytes and value16 kPasswordLongSize bytes. The type is
  // masked to 3 bits after being validated.
  if (!cmd::PasswordTypeValid(type) || value8 == nullptr || value16 == nullptr) return kLibraryInvalidArgument;
  return Guarded([&] {
    std::array<std::uint8_t, cmd::kPasswordBlockSize> block{};
    std::copy_n(value8, cmd::kPasswordShortSize, block.begin() + cmd::kPasswordShortOffset);
    std::copy_n(value16, cmd::kPasswordLongSize, block.begin() + cmd::kPasswordLongOffset);
    CommandRequest request = Command10(cmd::kPasswordControl, Guard::kNone);
    request.cdb[cmd::kPasswordTypeByte] = static_cast<std::uint8_t>(type & 7);
    request.cdb[cmd::kShortLengthByte] = static_cast<std::uint8_t>(block.size());
    const ResultCode result = RunCommand(hostAdapter, target, DataOut(request, block.data(), block.size()));
    std::fill(block.begin(), block.end(), std::uint8_t{0});  // the values stay no longer than needed
    return result;
  });
}

extern "C" INT ZKCMD_GetPrintingStatus(INT hostAdapter, INT target, BYTE* record) {
  if (record == nullptr) return kLibraryInvalidArgument;
  return Guarded([&] {
    std::array<std::uint8_t, cmd::kPrintingStatusBlockSize> block{};
    CommandRequest request = Command10(cmd::kReadPrintingStatus, Guard::kTest);
    request.cdb[cmd::kShortLengthByte] = static_cast<std::uint8_t>(block.size());
    const ResultCode result = RunCommand(hostAdapter, target, DataIn(request, block.data(), block.size()));
    // record is written only on success, and then only the status part of the block from
    // kPrintingStatusOffset.
    if (result == kResultSuccess) {
      std::copy_n(block.begin() + cmd::kPrintingStatusOffset, cmd::kPrintingStatusSize, record);
    }
    return result;
  });
}

extern "C" INT ZKCMD_SetPrintingStatus(INT hostAdapter, INT target, const BYTE* record) {
  if (record == nullptr) return kLibraryInvalidArgument;
  return Guarded([&] {
    std::array<std::uint8_t, cmd::kPrintingStatusBlockSize> block{};
    // Block bytes outside the status part are sent as zero.
    std::copy_n(record, cmd::kPrintingStatusSize, block.begin() + cmd::kPrintingStatusOffset);
    CommandRequest request = Command10(cmd::kWritePrintingStatus, Guard::kNone);
    request.cdb[cmd::kShortLengthByte] = static_cast<std::uint8_t>(block.size());
    return RunCommand(hostAdapter, target, DataOut(request, block.data(), block.size()));
  });
}

namespace {

// The mode is masked here but never validated. Callers check that bufferId fits in a byte, and the
// length goes out as 24 bits at kLongLengthByte.
CommandRequest BufferCommand(std::uint8_t opcode, Guard guard, INT mode, INT bufferId, std::uint32_t length) {
  CommandRequest request = Command10(opcode, guard);
  request.cdb[1] = static_cast<std::uint8_t>(mode & cmd::kBufferModeMask);
  request.cdb[2] = static_cast<std::uint8_t>(bufferId);
  PutLength24(request, cmd::kLongLengthByte, length);
  return request;
}

}  // namespace

extern "C" INT ZKCMD_WriteProjectCode(INT hostAdapter, INT target, DWORD code) {
  return Guarded([&] {
    // The code is sent big-endian: 0x12345678 goes out as 0x12, 0x34, 0x56, 0x78.
    const std::array<std::uint8_t, cmd::kProjectCodeSize> data{
        static_cast<std::uint8_t>(code >> 24), static_cast<std::uint8_t>(code >> 16),
        static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
    const CommandRequest request = BufferCommand(cmd::kWriteBuffer, Guard::kNone, printer::kBufferModeData,
                                                 printer::buffer::kProjectCode, data.size());
    return RunCommand(hostAdapter, target, DataOut(request, data.data(), data.size()));
  });
}

extern "C" INT ZKCMD_WriteBuffer(INT hostAdapter, INT target, INT mode, INT bufferId, const BYTE* data,
                                 INT /*reserved*/, INT length) {
  // The reserved argument is ignored. Only the data pointer, the length and the buffer id are
  // checked.
  if (data == nullptr || !LengthValid(length) || !FitsInByte(bufferId)) return kLibraryInvalidArgument;
  return Guarded([&] {
    const auto n = static_cast<std::uint32_t>(length);
    return RunCommand(hostAdapter, target, DataOut(BufferCommand(cmd::kWriteBuffer, Guard::kNone, mode, bufferId, n), data, n));
  });
}

extern "C" INT ZKCMD_ReadBuffer(INT hostAdapter, INT target, INT mode, INT bufferId, BYTE* data, INT /*reserved*/,
                                INT length) {
  if (data == nullptr || !LengthValid(length) || !FitsInByte(bufferId)) return kLibraryInvalidArgument;
  return Guarded([&] {
    const auto n = static_cast<std::uint32_t>(length);
    // Reads run under Guard::kTest, while WriteBuffer above runs with Guard::kNone.
    return RunCommand(hostAdapter, target, DataIn(BufferCommand(cmd::kReadBuffer, Guard::kTest, mode, bufferId, n), data, n));
  });
}
