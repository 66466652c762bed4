// A fault of the emulated network printer: a setting reply with a request
// number that no request here sends, in place of its answer to the n-th
// request of `code`.
#pragma once

#include <cstdint>

#include "emulator/fault_script.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"

namespace zk::statmon {

inline constexpr std::uint32_t kOtherRequestNumber = 0x7777;

inline emu::Fault OtherRequestReply(std::uint16_t code, std::uint32_t occurrence) {
  emu::Fault fault{{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, code}, occurrence,
                   emu::FaultAction::kReplaceReply};
  fault.bytes.assign(net::kHeaderSize, 0);
  net::WriteHeader(fault.bytes, {net::kPrinterReply, net::kReplySetting, net::WordCountFor(net::kHeaderSize), 0,
                                 kOtherRequestNumber});
  return fault;
}

}  // namespace zk::statmon
