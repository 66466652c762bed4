// Words for the runtime's result codes (result_codes.h), for the programs
// that print a failed call's code.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "portmon/runtime/result_codes.h"

namespace zk::rt {

// One row of the table: a result code and the words printed for it.
struct ResultWords {
  DWORD code;
  std::string_view text;
};

// DescribeResult scans these rows in order and stops at the first match, so if two rows ever
// carried the same code, only the earlier row's words would be used. Codes absent from the table,
// such as kCoreVersion and kServerProcResult, get no words.
inline constexpr std::array kResultWords{
    ResultWords{kOk, "done"},
    ResultWords{kFailed, "the call failed"},
    ResultWords{kInvalidHandle, "the handle is not valid"},
    ResultWords{kOutOfMemory, "out of memory"},
    ResultWords{kOpenPrinterFailed, "the printer cannot be opened"},
    ResultWords{kJobInfoFailed, "the job's information cannot be read"},
    ResultWords{kUserNameFailed, "the user's name cannot be read"},
    ResultWords{kEventOrThreadFailed, "an event or a thread cannot be made"},
    ResultWords{kNoThreadStorage, "no thread storage"},
    ResultWords{kSystemCallFailed, "a system call failed"},
    ResultWords{kInvalidMessage, "the message is not valid"},
    ResultWords{kBadServerName, "the server name is empty or too long"},
    ResultWords{kNullArgument, "an argument is missing"},
    ResultWords{kBadLength, "the message length is not valid"},
    ResultWords{kBadReply, "the reply is not valid"},
    ResultWords{kBadReplyCapacity, "the reply buffer is too small"},
    ResultWords{kNullReplyLength, "the reply length is missing"},
    ResultWords{kConnectFailed, "the manager service cannot be reached"},
    ResultWords{kCloseFailed, "the connection cannot be closed"},
    ResultWords{kWriteFailed, "the message cannot be written"},
    ResultWords{kReadFailed, "the answer cannot be read"},
    ResultWords{kBadAnswer, "the answer is not valid"},
    ResultWords{kNoReplyExpected, "no reply is expected for a posted message"},
    ResultWords{kBadUnregisterAnswer, "the answer to the unregistration is not valid"},
    ResultWords{kBadHeader, "the message header is not valid"},
    ResultWords{kTimedOut, "no answer came in time"},
    ResultWords{kNoCallback, "the server has no message callback"},
    ResultWords{kAnswerPreset, "the message was answered already"},
    ResultWords{kServerStopping, "the server is stopping"},
    ResultWords{kNotDelivered, "no server of that name is registered, or it did not answer"},
    ResultWords{kNotRegistrant, "the server name was not registered by this sender"},
    ResultWords{kAccessDenied, "another user's server is not this sender's to reach"},
    ResultWords{kPrinterNotFound, "the printer was not found"},
    ResultWords{kNotSupported, "not supported"},
    ResultWords{kUnknownNotifyClient, "the notification client is unknown"},
    ResultWords{kNoNotifyEvent, "no notification event"},
};

// "the server name is empty or too long (0x2001)"; the code alone when it
// has no words.
inline std::string DescribeResult(DWORD code) {
  // 16 chars holds "0x", up to eight hex digits of a 32-bit DWORD and the terminator. %04X pads to
  // at least four digits, so code 5 prints as "0x0005", while a code wider than 0xFFFF prints all
  // its digits.
  char number[16];
  std::snprintf(number, sizeof number, "0x%04X", static_cast<unsigned>(code));
  // Linear search of the table. Its words and the hex number are joined, so kBadServerName gives
  // "the server name is empty or too long (0x2001)".
  for (const ResultWords& row : kResultWords) {
    if (row.code == code) return std::string(row.text) + " (" + number + ")";
  }
  // No row matched, so only the number is returned. For example, kServerProcResult (5678) gives
  // "0x162E".
  return number;
}

}  // namespace zk::rt
