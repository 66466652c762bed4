// The question to the option-UI listener: show, polls, withdrawal, and the
// clean-up after the answer.
#include "portmon/monitor/user_question.h"

#include "platform/clock/clock.h"
#include "platform/spooler/monitor_calls.h"
#include "portmon/monitor/monitor_build.h"
#include "portmon/monitor/monitor_calls_internal.h"
#include "portmon/monitor/printer_job.h"
#include "portmon/runtime/rtou.h"

#include <cstdio>

namespace zk::portmon {
namespace {

// Clears the top bit, so the status line shows at most 31 bits of the magnitude.
constexpr std::uint32_t kStatusLineMask = 0x7FFFFFFFu;
constexpr DWORD kSessionFlags = 1;

// Only these two kinds let AskOptUi watch the printer and withdraw the question by itself.
bool Watched(std::int32_t kind) {
  return kind == optui::kKindCancelWatched || kind == optui::kKindRetryCancelWatched;
}

// Widens byte by byte, which is correct only for ASCII text such as the snprintf status line.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// Opens the runtime session on construction and closes it on destruction. One AskOptUi call uses a
// single session for the show, every poll and the withdrawal.
class Session {
 public:
  Session() : handle_(RtouOpenSessionByAddrW(std::u16string(kBuild.names.optionUiServer).c_str(), kSessionFlags,
                                             nullptr, nullptr)) {}
  ~Session() {
    if (handle_ != nullptr) RtouCloseSession(handle_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  bool Open() const { return handle_ != nullptr; }

  // The reply when the exchange succeeded with an 8-byte answer.
  std::optional<optui::OptUiReply> Send(const optui::OptUiRequest& request) {
    const optui::RequestBytes bytes = optui::EncodeRequest(request);
    optui::ReplyBytes reply{};
    DWORD length = 0;
    // A failed exchange or a reply of another length gives nullopt, which AskOptUi treats as the
    // listener being unreachable.
    if (!RtouSendMessage(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), reply.data(),
                         static_cast<DWORD>(reply.size()), &length) ||
        length != optui::kReplySize) {
      return std::nullopt;
    }
    return optui::DecodeReply(reply);
  }

 private:
  HANDLE handle_;
};

}  // namespace

optui::OptUiRequest BuildQuestion(const PortRecord& port, ResultCode code, std::u16string_view message,
                                  std::int32_t dialogKind) {
  optui::OptUiRequest request;
  request.command = optui::RequestCommand::kShow;
#if defined(ZK_MONITOR_USB)
  request.usbHostAdapter = port.job.usbHostAdapter;
  request.usbTarget = port.job.usbTarget;
  request.ipv4 = 0;
#else
  request.usbHostAdapter = -1;
  request.usbTarget = -1;
  request.ipv4 = port.printerAddress;
#endif
  request.dialogKind = dialogKind;
  request.printerLine = u"Printer : " + port.printerName;
  // Only negative codes get a status line. QuestionCode turns other positive values into 0, so
  // those questions show none.
  if (code < 0) {
    char status[32];
    // For example, a magnitude of 0x80001234 prints "Status  : 0x00001234".
    std::snprintf(status, sizeof status, "Status  : 0x%8.8X", Magnitude(code) & kStatusLineMask);
    request.statusLine = Ascii(status);
  }
  request.message = std::u16string(message);
  return request;
}

QuestionOutcome AskOptUi(PortRecord& port, ResultCode code, std::u16string_view message, std::int32_t dialogKind) {
  Session session;
  // Returns Retry with answered false, which ReportError counts toward kMaxUnansweredQuestions.
  if (!session.Open()) return {};
  optui::OptUiRequest request = BuildQuestion(port, code, message, dialogKind);
  if (!session.Send(request)) return {};

  // Takes the question off the desktop when it ends without the user: one
  // try, since a listener that cannot be reached drops it once this process ends.
  const auto withdraw = [&] {
    request.command = optui::RequestCommand::kWithdraw;
    return session.Send(request).has_value();
  };
  Clock& clock = CurrentClock();
  bool withdrawing = false;
  unsigned unreachable = 0;
  for (;;) {
    // A job deleted while its question is up needs no answer any more: the
    // question goes with it and the job ends as by Cancel.
    if (JobDeleted(port)) {
      withdraw();
      return {optui::kAnswerCancel, true};
    }
    // After a withdrawal failed, each later round sends the withdrawal again instead of a poll.
    // The first one that gets through ends the question as an answered Retry.
    request.command = withdrawing ? optui::RequestCommand::kWithdraw : optui::RequestCommand::kPoll;
    if (const auto reply = session.Send(request)) {
      unreachable = 0;
      if (withdrawing) return {optui::kAnswerRetry, true};
      // Any other value of `answered` means the user has not chosen yet, so polling goes on.
      if (reply->answered == 1) {
        // The listener is another process: an answer it cannot have offered ends the job.
        const std::int32_t answer = reply->answer;
        const bool known = answer == optui::kAnswerRetry || answer == optui::kAnswerCancel || answer == optui::kAnswerIgnore;
        return {known ? answer : optui::kAnswerCancel, true};
      }
    } else if (++unreachable >= kMaxUnreachablePollRounds) {
      if (!withdrawing) withdraw();
      return {};
    }
    if (!withdrawing && Watched(dialogKind) && PrinterConditionChanged(port, code)) {
      withdrawing = true;
      // A withdrawn question counts as answered Retry, so the failing step is tried again at once.
      if (withdraw()) return {optui::kAnswerRetry, true};
    }
    clock.Sleep(kQuestionPollMs);
  }
}

void EndQuestion(PortRecord& port, std::int32_t answer) {
  SetPortStatus(port, 0, kSeverityInformation);
  if (answer == optui::kAnswerCancel && port.printer != nullptr) {
    // The delete runs in the spooler's own context. The client's impersonation is restored
    // afterwards when a token was returned.
    HANDLE token = RevertToPrinterSelf();
    SetJobW(port.printer, port.jobId, 0, nullptr, JOB_CONTROL_DELETE);
    if (token != nullptr) ImpersonatePrinterClient(token);
  }
}

std::int32_t ReportError(PortRecord& port, JobPhase phase, ResultCode code, FailingStep& step,
                         std::optional<std::int32_t> offered) {
  // Try-again results are mapped to their question codes before the error table is looked up.
  const ResultCode asked = QuestionCode(code);
  const ErrorLookup found = LookupError(phase, asked);
  SetPortStatus(port, found.portStatus, kSeverityError);
  QuestionOutcome outcome = AskOptUi(port, asked, found.message, offered.value_or(found.dialogKind));
  if (outcome.answered) {
    step.unanswered = 0;
  } else if (++step.unanswered >= kMaxUnansweredQuestions) {
    outcome.answer = optui::kAnswerCancel;
  }
  EndQuestion(port, outcome.answer);
  return outcome.answer;
}

}  // namespace zk::portmon

