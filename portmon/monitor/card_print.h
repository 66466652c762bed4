// The card print sequence of a printer port: one copy of a completed card
// taken from its temporary files through the printer, with the checks, the
// positions, the film passes, the encoding and the user's answers.
#pragma once

#include "platform/clock/clock.h"
#include "portmon/monitor/card_records.h"
#include "portmon/monitor/card_sequence.h"
#include "portmon/monitor/port_record.h"
#include "portmon/monitor/printer_link.h"
#include "portmon/monitor/repeat_wait.h"
#include "portmon/monitor/user_question.h"
#include "printeraccess/common/result_code.h"

#include <cstdint>
#include <optional>

namespace zk::portmon {

// Bounds and waits of the sequence (the repeat wait and its bound:
// repeat_wait.h).
// Tries of the card moves, the position read and the rezero.
inline constexpr unsigned kCardTries = 10;
inline constexpr std::uint32_t kPowerSaveWaitMs = 1000;
// Whole-card repeats in a row that no user asked for before the job ends
// with a question offering Cancel only.
inline constexpr unsigned kMaxUnaskedCardRepeats = 3;

// The codes the sequence raises or treats on its own.
inline constexpr ResultCode kRibbonMismatchCode = MonitorError(0x1002u);        // 0xEFFFEFFE
inline constexpr ResultCode kIcEncoderMissingCode = MonitorError(0x1003u);      // 0xEFFFEFFD
inline constexpr ResultCode kMagEncoderMissingCode = MonitorError(0x1004u);     // 0xEFFFEFFC
inline constexpr ResultCode kPowerSaveCode = SenseError(0x02FD00u);             // 0xFEFD0300
inline constexpr ResultCode kNoCardOrTrayOpenCode = SenseError(0x02D000u);      // 0xFEFD3000
inline constexpr ResultCode kRibbonUsedUpCode = SenseError(0x42B200u);          // 0xFEBD4E00
inline constexpr ResultCode kFilmUsedUpCode = SenseError(0x42A200u);            // 0xFEBD5E00

// Card positions.
inline constexpr std::int32_t kPositionPrint = 0;
inline constexpr std::int32_t kPositionContactIc = 1;
inline constexpr std::int32_t kPositionContactlessIc = 2;
inline constexpr std::int32_t kPositionMagnetic = 3;
inline constexpr std::int32_t kPositionEject = 4;

// A step's end: success, or the answer the copy ends with.
struct StepEnd {
  bool ok = true;
  std::int32_t answer = optui::kAnswerRetry;
  bool asked = true;  // false: a repeat of the card nobody was asked about
  static StepEnd Ok() { return {}; }
  static StepEnd With(std::int32_t answer, bool asked = true) { return {false, answer, asked}; }
};

// One copy of one card on one port: the steps the encoding shares.
class CardRun {
 public:
  explicit CardRun(PortRecord& port) : port_(port), job_(port.job), link_(LinkOf(port)) {}

  bool Print();

  PortRecord& Port() { return port_; }
  JobState& Job() { return job_; }
  const PrinterLink& Link() const { return link_; }
  // The printer argument of the outside libraries.
  void* OutsidePrinter() { return OutsideArgument(link_); }

  StepEnd PositionCard(std::int32_t target, std::int32_t final);
  // True when the card left the printer (or the failure was ignored).
  bool EjectCard(bool giveUpOnReadFailure);
  // The printer's name for the outside libraries (zeros when unreadable).
  std::array<std::uint8_t, 12> PrinterName();
  // Repeats `call` after the repeat wait while it answers a positive value.
  template <class Call>
  ResultCode Repeat(Call call, unsigned limit = kMaxPositiveRepeats);

 private:
  struct Position : CardPlace {
    ResultCode result = 0;
  };
  Position ReadCardPosition();
  ResultCode RibbonCheck(std::uint32_t panels);
  ResultCode EncoderCheck(std::uint32_t needed, std::uint32_t& found);
  StepEnd PositionForEncoding(std::uint32_t available);
  ResultCode WaitIdle();
  ResultCode WaitCardReady();
  ResultCode FinishSide(bool eject);
  ResultCode TurnCard();
  ResultCode SendPlanes(CardRecordSet& set, std::uint32_t which, std::int32_t side);
  ResultCode FilmPrint(const CardRecordSet& set, std::uint32_t bits, std::int32_t side);
  // The side's planes onto the film; `onePass` says which way it went.
  ResultCode PrintSide(CardRecordSet& set, std::int32_t side, bool& onePass);
  ResultCode SecondFilmPass(CardRecordSet& set, std::int32_t side);
  bool Fail(ResultCode code);
  bool EndCopy(std::int32_t answer, bool asked);
  bool ReadSet(CardSide side, CardRecordSet& set);

  PortRecord& port_;
  JobState& job_;
  PrinterLink link_;
};

template <class Call>
ResultCode CardRun::Repeat(Call call, unsigned limit) {
  ResultCode result = call();
  for (unsigned tries = 1; result > 0 && tries < limit; ++tries) {
    CurrentClock().Sleep(kRepeatWaitMs);
    result = call();
  }
  return result;
}

// The printer port's card sequence (the parser's interface).
class PortCardSequence final : public CardSequence {
 public:
  explicit PortCardSequence(PortRecord& port) : port_(port) {}
  bool PrintCard(JobState& job) override;

 private:
  PortRecord& port_;
};

}  // namespace zk::portmon
