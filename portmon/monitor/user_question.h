// Asking the user what to do about a failing step: the error tables give the
// message, port status and dialog kind; the question goes through the
// runtime's message sessions to the option-UI listener of the user's
// session, which answers Retry, Cancel or Ignore. Both builds share it.
#pragma once

#include "portmon/common/opt_ui_records.h"
#include "portmon/monitor/error_tables.h"
#include "portmon/monitor/port_record.h"
#include "printeraccess/common/result_code.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk::portmon {

// Severities of the port status set while asking and when done.
inline constexpr DWORD kSeverityError = 1;
inline constexpr DWORD kSeverityInformation = 3;

// Between polls of an open question.
inline constexpr std::uint32_t kQuestionPollMs = 100;
// Before each session probe while a refused session is asked about.
inline constexpr std::uint32_t kSessionProbeWaitMs = 2000;
// Poll rounds in a row in which the listener cannot be reached before the
// question ends unanswered (as Retry).
inline constexpr unsigned kMaxUnreachablePollRounds = 50;
// Unanswered questions (no session, failed show) for one failing step before
// the step is answered Cancel.
inline constexpr unsigned kMaxUnansweredQuestions = 3;
// TEST UNIT READY tries of one look at the printer while a question is open.
inline constexpr unsigned kWatchTries = 10;
inline constexpr std::uint32_t kWatchRetryMs = 100;

// The codes the try-again results are asked about with.
inline constexpr ResultCode kBusyQuestionCode = MonitorError(0x2001u);        // 0xEFFFDFFF
inline constexpr ResultCode kTargetHeldQuestionCode = MonitorError(0x2003u);  // 0xEFFFDFFD
inline constexpr ResultCode kNotReadyD3QuestionCode = SenseError(0x02D300u);  // 0xFEFD2D00
inline constexpr ResultCode kNotReadyD4QuestionCode = SenseError(0x02D400u);  // 0xFEFD2C00
inline constexpr ResultCode kNotReadyD5QuestionCode = SenseError(0x02D500u);  // 0xFEFD2B00

// The code a result is asked about with: try-again values mapped, any other
// positive value 0 (which no row matches).
constexpr ResultCode QuestionCode(ResultCode code) {
  switch (code) {
    case kResultBusy: return kBusyQuestionCode;
    case kResultNotReadyD3: return kNotReadyD3QuestionCode;
    case kResultTargetHeld: return kTargetHeldQuestionCode;
    case kResultNotReadyD4: return kNotReadyD4QuestionCode;
    case kResultNotReadyD5: return kNotReadyD5QuestionCode;
    default: return code > 0 ? 0 : code;
  }
}
static_assert(static_cast<std::uint32_t>(kBusyQuestionCode) == 0xEFFFDFFFu);
static_assert(static_cast<std::uint32_t>(kTargetHeldQuestionCode) == 0xEFFFDFFDu);
static_assert(static_cast<std::uint32_t>(kNotReadyD3QuestionCode) == 0xFEFD2D00u);

struct QuestionOutcome {
  std::int32_t answer = optui::kAnswerRetry;
  bool answered = false;  // by the user, or withdrawn by the monitor
};

// Counts the unanswered questions of one failing step; a new step starts
// with a new counter.
struct FailingStep {
  unsigned unanswered = 0;
};
// Whether the step's last question reached the user: a Retry nobody chose
// counts towards the bound on unasked card repeats.
inline bool Answered(const FailingStep& step) { return step.unanswered == 0; }

// The request of a question (command show).
optui::OptUiRequest BuildQuestion(const PortRecord& port, ResultCode code, std::u16string_view message,
                                  std::int32_t dialogKind);

QuestionOutcome AskOptUi(PortRecord& port, ResultCode code, std::u16string_view message, std::int32_t dialogKind);

// Clears the port status; Cancel deletes the document's job.
void EndQuestion(PortRecord& port, std::int32_t answer);

// The whole report of a failing step: returns the answer (1, 0 or -1).
// `offered` replaces the table's dialog kind when a step can no longer
// honour every answer the table offers.
std::int32_t ReportError(PortRecord& port, JobPhase phase, ResultCode code, FailingStep& step,
                         std::optional<std::int32_t> offered = std::nullopt);

// The build's look at the printer while a watched question (kinds 2 and 3)
// is open: true once its condition differs from `code`.
bool PrinterConditionChanged(PortRecord& port, ResultCode code);

}  // namespace zk::portmon
