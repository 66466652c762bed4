/*
 * Carries out a card job's encoding, user-hook and file-error steps from the records of a
 * CardRecordSet. EncodeCard positions the card and runs contactless, then contact IC encoding
 * through outside libraries, then writes the magnetic data, toggling the job's turnPending from
 * the option bits. RunUserHook calls the user's library with its record; DescribeFileError and
 * ReportFileError turn a file-error record into a question for the port. Failures of the outside
 * libraries pass on their own ask-again and cancel codes, which are answered without a question;
 * any other failure is reported, and unless the answer is ignore the step ends with it.
 */
#include "portmon/monitor/card_encoding.h"

#include "platform/clock/clock.h"
#include "portmon/monitor/monitor_calls_internal.h"
#include "portmon/monitor/outside_library.h"
#include "portmon/monitor/monitor_build.h"

#include <algorithm>

namespace zk::portmon {
namespace {

// Appended to the configured library names to form the file to load.
constexpr std::u16string_view kDllExtension = u".DLL";
// One fewer than the report's path units.
constexpr std::size_t kMaxFileErrorPathChars = spool::kFileErrorPathUnits - 1;

std::u16string LibraryFile(std::u16string_view name) { return std::u16string(name) + std::u16string(kDllExtension); }

// A record shorter than its header gives an empty payload rather than an out-of-range subspan.
std::span<const std::uint8_t> Payload(const std::vector<std::uint8_t>& record) {
  if (record.size() < spool::kSpoolRecordHeaderSize) return {};
  return std::span(record).subspan(spool::kSpoolRecordHeaderSize);
}

// A view of the payload bytes without a copy, valid only while the record lives.
std::string_view Text(const std::vector<std::uint8_t>& record) {
  const auto payload = Payload(record);
  return {reinterpret_cast<const char*>(payload.data()), payload.size()};
}

// The outside libraries' own failure, or the value they pass on.
ResultCode OutsideFailure(std::int32_t result, ResultCode failed) {
  // Any other nonzero result, say 7, becomes `failed`.
  if (result == kOutsideAskAgain || result == kOutsideCancelJob) return result;
  return failed;
}

// A failing encoding: what the copy does next (nullopt: go on).
std::optional<StepEnd> AfterEncodingFailure(CardRun& run, ResultCode code, bool outsideAnswers, FailingStep& step) {
  // Ask-again retries without a question; cancel ends any open question with cancel; any other
  // nonzero code is reported and its answer used. Only ignore lets the copy go on; every other
  // answer ejects the card and ends the step.
  std::int32_t answer = optui::kAnswerRetry;
  bool asked = true;
  if (outsideAnswers && code == kOutsideAskAgain) {
    asked = false;
  } else if (outsideAnswers && code == kOutsideCancelJob) {
    answer = optui::kAnswerCancel;
    EndQuestion(run.Port(), answer);
  } else if (code != 0) {
    answer = ReportError(run.Port(), JobPhase::kEncoding, code, step);
    asked = Answered(step);
  }
  if (answer == optui::kAnswerIgnore) return std::nullopt;
  run.EjectCard(true);
  return StepEnd::With(answer, asked);
}

}  // namespace

// A path within `width` is returned as it is.
std::u16string ShortenPath(std::u16string_view path, std::size_t width) {
  if (path.size() <= width) return std::u16string(path);
  constexpr std::u16string_view kEllipsis = u"...";
  const auto lastSlash = path.rfind(u'\\');
  const std::u16string_view name = lastSlash == std::u16string_view::npos ? path : path.substr(lastSlash + 1);
  const auto firstSlash = path.find(u'\\');
  // The head stays empty when the path has no backslash or just one.
  const std::u16string_view head =
      firstSlash == std::u16string_view::npos || firstSlash == lastSlash ? std::u16string_view() : path.substr(0, firstSlash + 1);
  // "C:\...\name" when it fits; else the name's start and an ellipsis.
  if (head.size() + kEllipsis.size() + 1 + name.size() <= width) {
    // "C:\dir\sub\file.txt" (19) at width 15: head "C:\" and name "file.txt" fit (3+3+1+8=15),
    // room is 9, giving "C:\...\file.txt"; the +1 above counts the backslash that the kept tail
    // starts with.
    const std::size_t room = width - head.size() - kEllipsis.size();
    return std::u16string(head) + std::u16string(kEllipsis) + std::u16string(path.substr(path.size() - room));
  }
  // Otherwise the name's first width-3 units and an ellipsis: "averylongname.txt" at width 10
  // gives "averylo...".
  return std::u16string(name.substr(0, width - kEllipsis.size())) + std::u16string(kEllipsis);
}

ResultCode CallIcEncoder(CardRun& run, std::int32_t station, const CardRecordSet& set) {
  const bool contactless = station == kStationContactless;
  // The library is chosen by station, and a missing one fails before the printer is touched.
  const OutsideLibrary library(LibraryFile(contactless ? kBuild.contactlessIcFile : kBuild.contactIcFile), "Encode");
  if (!library.Loaded()) return contactless ? kContactlessLibraryMissingCode : kContactLibraryMissingCode;
  const PrinterLink& c = run.Link();
  // Only a negative result of the first control call ends the call before the library runs.
  if (const ResultCode before = run.Repeat([&] { return CmdICControl(c, station, 0); }); before < 0) return before;
  auto name = run.PrinterName();
  const auto& record = set[contactless ? CardSlot::kContactlessIc : CardSlot::kContactIc];
  const std::int32_t encoded = library.Call(run.OutsidePrinter(), name, Payload(record));
  ResultCode failure = 0;
  if (encoded != 0) failure = OutsideFailure(encoded, contactless ? kContactlessFailedCode : kContactFailedCode);
  // The closing control call runs even when encoding failed; an encoding failure outranks its
  // result.
  const ResultCode after = run.Repeat([&] { return CmdICControl(c, station, 1); });
  if (after != 0 && failure == 0) failure = after;
  return failure;
}

ResultCode WriteMagnetic(CardRun& run, const CardRecordSet& set) {
  const PrinterLink& c = run.Link();
  // The JIS record, when present, is written first with its own command.
  if (const auto& jis = set[CardSlot::kMagJis]; !jis.empty()) {
    const std::string_view text = Text(jis);
    if (const ResultCode r = run.Repeat([&] { return CmdWriteJisMagnetic(c, text); }); r != 0) return r;
  }
  // The later record wins for its track.
  struct Choice {
    CardSlot slot;
    std::uint8_t code;
  };
  // Each row is one track, its choices tried in order, so with both kTrack1Seven and kTrack1
  // present code 167 is sent; the second row names a single source three times.
  constexpr std::array<std::array<Choice, 3>, 3> kTracks{{
      {{{CardSlot::kTrack1Long, 168}, {CardSlot::kTrack1Seven, 167}, {CardSlot::kTrack1, 166}}},
      {{{CardSlot::kTrack2, 180}, {CardSlot::kTrack2, 180}, {CardSlot::kTrack2, 180}}},
      {{{CardSlot::kTrack3Six, 198}, {CardSlot::kTrack3Seven, 199}, {CardSlot::kTrack3, 196}}},
  }};
  std::array<TrackData, 3> tracks{};
  for (std::size_t t = 0; t < kTracks.size(); ++t) {
    for (const Choice& choice : kTracks[t]) {
      if (set[choice.slot].empty()) continue;
      tracks[t] = TrackData{choice.code, Text(set[choice.slot])};
      break;
    }
  }
  // Tracks left at code 0 had no record; with none at all no track command is sent.
  if (std::all_of(tracks.begin(), tracks.end(), [](const TrackData& t) { return t.code == 0; })) return 0;
  return run.Repeat([&] { return CmdWriteTracks(c, tracks[0], tracks[1], tracks[2]); });
}

StepEnd EncodeCard(CardRun& run, const CardRecordSet& set) {
  JobState& job = run.Job();
  const std::uint8_t ic = job.jobParameters.icOption;
  const std::uint8_t magnetic = job.jobParameters.magneticOption;
  FailingStep step;
  // All encoding failures share one FailingStep.
  const auto encodeIc = [&](std::uint8_t bit, CardSlot slot, std::int32_t position,
                            std::int32_t station) -> std::optional<StepEnd> {
    // Skipped unless the option bit is set and the record is present.
    if ((ic & bit) == 0 || set[slot].empty()) return std::nullopt;
    if (const StepEnd moved = run.PositionCard(position, 0); !moved.ok) return moved;
    const ResultCode r = CallIcEncoder(run, station, set);
    if (r == 0) return std::nullopt;
    return AfterEncodingFailure(run, r, true, step);
  };
  if (auto end = encodeIc(kIcContactless, CardSlot::kContactlessIc, kPositionContactlessIc, kStationContactless)) {
    return *end;
  }
  if (auto end = encodeIc(kIcContact, CardSlot::kContactIc, kPositionContactIc, kStationContact)) return *end;
  // XOR: a turn asked by both the IC and magnetic options cancels out, leaving turnPending as
  // before.
  if ((ic & (kIcContactless | kIcContact)) != 0 && (ic & kTurnAfterEncoding) != 0) job.turnPending ^= 1u;

  // Relies on the magnetic slots lying contiguously from kMagJis to kTrack3Six.
  const bool anyMagnetic =
      std::any_of(set.slots.begin() + static_cast<std::ptrdiff_t>(CardSlot::kMagJis),
                  set.slots.begin() + static_cast<std::ptrdiff_t>(CardSlot::kTrack3Six) + 1,
                  [](const auto& record) { return !record.empty(); });
  if (magnetic != 0 && anyMagnetic) {
    if (const StepEnd moved = run.PositionCard(kPositionMagnetic, 0); !moved.ok) return moved;
    if (const ResultCode r = WriteMagnetic(run, set); r != 0) {
      // Magnetic codes are always reported, even ones equal to the outside libraries' ask-again or
      // cancel codes.
      if (auto end = AfterEncodingFailure(run, r, false, step)) return *end;
    }
  }
  // The magnetic turn bit toggles even when no magnetic record was written.
  if ((magnetic & kTurnAfterEncoding) != 0) job.turnPending ^= 1u;
  return StepEnd::Ok();
}

StepEnd RunUserHook(CardRun& run, const CardRecordSet& set) {
  const auto& record = set[CardSlot::kUserHook];
  if (record.empty()) return StepEnd::Ok();
  ResultCode failure = 0;
  {
    const OutsideLibrary library(LibraryFile(kBuild.userHookFile), "UserPort");
    if (!library.Loaded()) {
      failure = kHookMissingCode;
    } else {
      auto name = run.PrinterName();
      const std::int32_t result = library.Call(run.OutsidePrinter(), name, Payload(record));
      if (result != 0) failure = OutsideFailure(result, kHookFailedCode);
    }
  }
  if (failure == 0) return StepEnd::Ok();
  // Ask-again retries with no question asked.
  if (failure == kOutsideAskAgain) return StepEnd::With(optui::kAnswerRetry, false);
  if (failure == kOutsideCancelJob) {
    EndQuestion(run.Port(), optui::kAnswerCancel);
    return StepEnd::With(optui::kAnswerCancel);
  }
  FailingStep step;
  const std::int32_t answer = ReportError(run.Port(), JobPhase::kJobStart, failure, step);
  // Ignore lets the job go on as if the hook had succeeded.
  return answer == optui::kAnswerIgnore ? StepEnd::Ok() : StepEnd::With(answer, Answered(step));
}

FileErrorQuestion DescribeFileError(const CardRecordSet& set) {
  const auto payload = Payload(set[CardSlot::kFileError]);
  spool::FileErrorReport report;
  // A payload of any other size leaves the report default-constructed.
  if (payload.size() == spool::kFileErrorReportSize) {
    report = spool::DecodeFileErrorReport(payload.first<spool::kFileErrorReportSize>());
  }
  std::u16string path = report.path.substr(0, kMaxFileErrorPathChars);
  // Cut at the first NUL; with none, find gives npos and min keeps the whole path.
  path = path.substr(0, std::min(path.size(), path.find(u'\0')));
  const std::u16string shortened = ShortenPath(path);

  const ErrorLookup found = LookupError(JobPhase::kJobStart, report.errorCode);
  std::u16string message(found.message);
  // Only the first "%s" is replaced by the shortened path.
  if (const auto at = message.find(u"%s"); at != std::u16string::npos) message.replace(at, 2, shortened);
  // A message too long for the question is dropped whole rather than cut.
  if (message.size() >= kFileErrorMessageChars) message.clear();
  // Error code 0 is asked as a cancel question whatever the lookup says.
  const std::int32_t kind = report.errorCode == 0 ? optui::kKindCancel : found.dialogKind;
  return {report.errorCode, std::move(message), kind, found.portStatus};
}

StepEnd ReportFileError(CardRun& run, const CardRecordSet& set) {
  const FileErrorQuestion question = DescribeFileError(set);
  SetPortStatus(run.Port(), question.portStatus, kSeverityError);
  // The port status is set before the question and the question is ended with its own answer.
  const QuestionOutcome outcome = AskOptUi(run.Port(), question.code, question.message, question.kind);
  EndQuestion(run.Port(), outcome.answer);
  // A question nobody saw counts towards the bound on unasked card repeats.
  return StepEnd::With(outcome.answer, outcome.answered);
}

}  // namespace zk::portmon
