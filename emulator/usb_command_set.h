// The printer's USB command set on the shared printer model: each command
// block, with its data out, becomes a request of the model, and its answer
// the data in or a sense. The transport around it (faults, pending
// requests, aborts) is the USB front's.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "emulator/printer_state.h"

namespace zk::emu {

struct UsbAnswer {
  std::uint32_t sense = 0;  // non-zero: CHECK CONDITION with this sense
  Bytes dataIn;
  bool busy = false;  // BUSY: the job asking waits for another job to end
};

// `dataOut` is taken: a plane received stays in its buffer. `owner` is the
// connection the command came by: its job is its own.
UsbAnswer AnswerUsbCommand(PrinterState& state, std::span<const std::uint8_t> cdb, Bytes dataOut,
                           const std::string& productName, JobOwner owner);

// The INQUIRY data: the product text and the unit versions.
Bytes InquiryData(const PrinterState& state, const std::string& productName);

}  // namespace zk::emu
