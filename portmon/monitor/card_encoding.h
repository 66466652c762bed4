// The card's data handed on: the IC chips to the outside encoders, the
// magnetic stripe to the printer, the per-card data to the user hook, and
// the report of a file the driver could not use.
#pragma once

#include "portmon/monitor/card_print.h"
#include "printeraccess/common/result_code.h"

#include <string>

namespace zk::portmon {

inline constexpr ResultCode kContactlessLibraryMissingCode = MonitorError(0x301u);  // 0xEFFFFCFF
inline constexpr ResultCode kContactLibraryMissingCode = MonitorError(0x201u);      // 0xEFFFFDFF
inline constexpr ResultCode kContactlessFailedCode = MonitorError(0x303u);          // 0xEFFFFCFD
inline constexpr ResultCode kContactFailedCode = MonitorError(0x203u);              // 0xEFFFFDFD
inline constexpr ResultCode kHookMissingCode = MonitorError(0x401u);                // 0xEFFFFBFF
inline constexpr ResultCode kHookFailedCode = MonitorError(0x403u);                 // 0xEFFFFBFD

inline constexpr std::int32_t kStationContact = 0;
inline constexpr std::int32_t kStationContactless = 1;

// The IC option's bits; the magnetic option's turn bit is the same bit 0.
inline constexpr std::uint8_t kIcContactless = 0x20;
inline constexpr std::uint8_t kIcContact = 0x10;
inline constexpr std::uint8_t kTurnAfterEncoding = 0x01;

// The message's room and the shortened path's length: paths are shortened
// to a fixed width of characters, keeping the drive and the file name.
inline constexpr std::size_t kFileErrorMessageChars = 94;
inline constexpr std::size_t kShortPathChars = 40;
std::u16string ShortenPath(std::u16string_view path, std::size_t width = kShortPathChars);

ResultCode CallIcEncoder(CardRun& run, std::int32_t station, const CardRecordSet& set);
ResultCode WriteMagnetic(CardRun& run, const CardRecordSet& set);
// The encoding steps of one card: ok to go on, or the copy's answer.
StepEnd EncodeCard(CardRun& run, const CardRecordSet& set);
StepEnd RunUserHook(CardRun& run, const CardRecordSet& set);
// The question a file-error record asks: its code, the message with the
// file's shortened path, the dialog kind and the port status it sets.
struct FileErrorQuestion {
  ResultCode code = 0;
  std::u16string message;
  std::int32_t kind = 0;
  std::uint32_t portStatus = 0;
};
FileErrorQuestion DescribeFileError(const CardRecordSet& set);
// Always ends the copy: the answer, and whether the user gave it.
StepEnd ReportFileError(CardRun& run, const CardRecordSet& set);

}  // namespace zk::portmon
