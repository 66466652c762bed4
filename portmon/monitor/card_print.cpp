/*
 * Drives one copy of a card through the printer. CardRun::Print reads the sides' records from the
 * job's temporary files, checks the ribbon and encoders against the printer's mode pages, and
 * sends the printer settings. It then places the card, prints the first side, encodes, turns,
 * prints the second side and ejects. Printer commands go through Repeat or RepeatRead, which try
 * again while the printer answers a positive code; a failure becomes a user question through
 * ReportError. Every path ends in EndCopy, which turns the answer into job_.cardOutcome. CardRun
 * holds references to the port and its job, so turnPending, side and the repeat counters live in
 * the job between copies.
 */
#include "portmon/monitor/card_print.h"

#include "platform/clock/clock.h"
#include "portmon/monitor/card_encoding.h"
#include "portmon/monitor/monitor_calls_internal.h"
#include "portmon/monitor/protected_area.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"
#include "spoolstream/spool_record.h"

#include <algorithm>

namespace zk::portmon {
namespace {

using spool::kSpoolRecordHeaderSize;

// Film-print panel bits.
constexpr std::int32_t kFilmColour = 1, kFilmBlack = 2, kFilmOverlay = 4, kFilmMask = 8;

// Which planes a send or film print takes.
constexpr std::uint32_t kColour = kPanelColour, kBlack = kPanelBlack, kOverlay = kPanelOverlay, kMask = kPanelMask,
                        kSecurity = 16;

constexpr std::uint8_t kBackFirstFlag = 0x10;
constexpr std::uint8_t kSideModeNone = 0;
constexpr std::uint8_t kSideModeOne = spool::kSideModeOneSide;
constexpr std::uint8_t kSideModeTwo = spool::kSideModeBothSides;

// Mode-page bytes the checks read.
constexpr std::uint8_t kPageRibbon = printer::kRibbonPageCode;
constexpr std::uint8_t kPageEncoders = printer::kPrintSettingsPageCode;
constexpr std::uint8_t kPageNetwork = printer::kNetworkPageCode;
constexpr std::size_t kRibbonKindByte = printer::kRibbonKindSenseByte;
// Offsets into the print-settings page: byte 21 holds the magnetic encoder bits, and bytes 22 and
// 23 are nonzero when a contact or contactless IC encoder is fitted.
constexpr std::size_t kMagneticByte = 21, kContactIcByte = 22, kContactlessIcByte = 23;
constexpr std::size_t kPrinterNameByte = 21, kPrinterNameChars = printer::kNetworkNameSize;
constexpr std::uint8_t kMagIsoBit = 1, kMagJisBit = 2;

// A stored record always holds at least its spool header, so non-empty means the side carried that
// record.
bool Has(const CardRecordSet& set, CardSlot slot) { return !set[slot].empty(); }
bool HasColour(const CardRecordSet& set) { return Has(set, CardSlot::kPlaneY); }
// Colour is judged by the yellow plane alone; overlay and security planes do not count here, and
// callers test them separately.
bool HasAnyPanel(const CardRecordSet& set) {
  return HasColour(set) || Has(set, CardSlot::kPlaneK) || Has(set, CardSlot::kPlaneMask);
}

// AllocEmptyBlackPlane clears the whole set it fills, so it works on a scratch set and only the
// zeroed black plane is moved in, keeping every other record of `set`.
void PutBlankBlack(CardRecordSet& set) {
  CardRecordSet blank;
  AllocEmptyBlackPlane(blank);
  set[CardSlot::kPlaneK] = std::move(blank[CardSlot::kPlaneK]);
}

Clock& Waits() { return CurrentClock(); }

// A read of the printer's state, repeated up to kCardTries times: at once
// after a unit attention, after the repeat wait after any other positive
// answer.
template <class Read>
ResultCode RepeatRead(Read read) {
  ResultCode result = 0;
  for (unsigned tries = 0; tries < kCardTries; ++tries) {
    result = read();
    // A unit attention retries without the wait but still uses up a try; if every try returns one,
    // that code is returned.
    if (result == kSenseUnitAttention2900 || result == kSenseUnitAttention2800) continue;
    // Zero (success) and negative codes end the loop at once.
    if (result <= 0) break;
    Waits().Sleep(kRepeatWaitMs);
  }
  return result;
}

}  // namespace

CardRun::Position CardRun::ReadCardPosition() {
  Position read;
  // ReadCardPlace fills the CardPlace part of `read` through the reference, and its return value
  // goes into read.result.
  read.result = RepeatRead([&] { return ReadCardPlace(link_, read); });
  return read;
}

// Loops until the card sits at `target` with no turn owed. A missing card is loaded, and a
// misplaced card or one owing a turn is moved; each load or move carries job_.turnPending, so the
// owed turn happens on the way. A Retry loops here only after a failed read or load; a Retry after
// a failed move ends the copy with that answer, so the whole card is repeated.
StepEnd CardRun::PositionCard(std::int32_t target, std::int32_t final) {
  FailingStep step;
  for (;;) {
    const Position at = ReadCardPosition();
    if (at.result == 0 && !at.noCard && at.position == target && job_.turnPending == 0) return StepEnd::Ok();
    const auto turn = static_cast<std::int32_t>(job_.turnPending);
    ResultCode result = at.result;
    bool again = at.result != 0;
    if (at.result == 0 && at.noCard) {
      result = Repeat([&] { return CmdLoadCard(link_, target, turn, final); }, kCardTries);
      again = true;
      // After a load, readiness is waited for unless the position read reported kindB.
      if (result == 0 && !at.kindB) result = WaitCardReady();
    } else if (at.result == 0) {
      result = Repeat([&] { return CmdMoveCard(link_, target, turn, 0, final); }, kCardTries);
    }
    // Power save: the unit is rezeroed and the copy is repeated without a question, which EndCopy
    // counts as an unasked repeat.
    if (result == kPowerSaveCode) {
      Repeat([&] { return CmdRezeroUnit(link_); }, kCardTries);
      Waits().Sleep(kPowerSaveWaitMs);
      return StepEnd::With(optui::kAnswerRetry, false);
    }
    if (result == 0) {
      // The turn was done by this load or move, so it is no longer owed.
      job_.turnPending = 0;
      return StepEnd::Ok();
    }
    const std::int32_t answer = ReportError(port_, JobPhase::kCardFeed, result, step);
    if (answer == optui::kAnswerRetry && again) continue;
    if (answer == optui::kAnswerIgnore) return StepEnd::Ok();
    return StepEnd::With(answer, Answered(step));
  }
}

// The contactless station wins over the contact one, and each is used only when the printer has
// it. When neither IC position is taken, an IC request's turn bit flips turnPending. The magnetic
// position is then used if either stripe encoder exists; otherwise the magnetic turn bit flips
// turnPending. Example: icOption 0x21 with no IC encoders and magneticOption 0 toggles turnPending
// and targets the print position.
StepEnd CardRun::PositionForEncoding(std::uint32_t available) {
  const std::uint8_t ic = job_.jobParameters.icOption;
  const std::uint8_t magnetic = job_.jobParameters.magneticOption;
  std::int32_t target = kPositionPrint;
  if ((ic & kIcContactless) != 0 && (available & kEncoderContactlessIc) != 0) {
    target = kPositionContactlessIc;
  } else if ((ic & kIcContact) != 0 && (available & kEncoderContactIc) != 0) {
    target = kPositionContactIc;
  } else {
    if ((ic & (kIcContactless | kIcContact)) != 0 && (ic & kTurnAfterEncoding) != 0) job_.turnPending ^= 1u;
    if (magnetic != 0 && (available & (kEncoderMagJis | kEncoderMagIso)) != 0) {
      target = kPositionMagnetic;
    } else if ((magnetic & kTurnAfterEncoding) != 0) {
      job_.turnPending ^= 1u;
    }
  }
  return PositionCard(target, 1);
}

// Repeats until the position read shows no card. With `giveUpOnReadFailure` a failed read returns
// false; otherwise the read error is asked about like a failed move. Retry loops, Ignore counts as
// ejected and Cancel gives up.
bool CardRun::EjectCard(bool giveUpOnReadFailure) {
  FailingStep step;
  for (;;) {
    const Position at = ReadCardPosition();
    if (at.result == 0 && at.noCard) return true;
    if (at.result != 0 && giveUpOnReadFailure) return false;
    ResultCode result = at.result;
    if (at.result == 0) {
      // The eject's option argument is 1 for any side mode other than none.
      const std::int32_t option = job_.effectiveSideMode != 0 ? 1 : 0;
      result = Repeat([&] { return CmdMoveCard(link_, kPositionEject, 0, option, 1); }, kCardTries);
      if (result == 0) {
        result = Repeat([&] { return CmdTestUnitReady(link_); });
        // An empty tray or used-up film or ribbon right after ejecting still means the card left.
        if (result == kNoCardOrTrayOpenCode || result == kFilmUsedUpCode || result == kRibbonUsedUpCode) result = 0;
      }
    }
    if (result == 0) return true;
    const std::int32_t answer = ReportError(port_, JobPhase::kPrinting, result, step);
    if (answer == optui::kAnswerIgnore) return true;
    if (answer == optui::kAnswerCancel) return false;
  }
}

// A single read without repeats; on failure the name stays all zeros.
std::array<std::uint8_t, 12> CardRun::PrinterName() {
  std::array<std::uint8_t, 12> name{};
  std::array<std::uint8_t, kPrinterPageBytes> page{};
  if (ReadPrinterPage(link_, kPageNetwork, page) == 0) {
    std::copy_n(page.begin() + kPrinterNameByte, kPrinterNameChars, name.begin());
  }
  return name;
}

// A failed page read skips the check and returns 0. Kinds 1 and 6 and above accept any panels, and
// kind 3 refuses colour. A mask needs kind 2 and an overlay needs kind 5, so colour with overlay
// passes on kind 5 but fails on kind 2.
ResultCode CardRun::RibbonCheck(std::uint32_t panels) {
  std::array<std::uint8_t, kPrinterPageBytes> page{};
  const ResultCode read = RepeatRead([&] { return ReadPrinterPage(link_, kPageRibbon, page); });
  if (read != 0) return 0;
  const std::uint8_t kind = page[kRibbonKindByte];
  if (kind == 1 || kind >= 6) return 0;
  if (kind == 3 && (panels & kPanelColour) != 0) return kRibbonMismatchCode;
  if ((panels & kPanelMask) != 0 && kind != 2) return kRibbonMismatchCode;
  if ((panels & kPanelOverlay) != 0 && kind != 5) return kRibbonMismatchCode;
  return 0;
}

// Puts into `found` the needed encoders that the print-settings page shows and returns the first
// missing one's code, magnetic before IC. A failed read returns 0 with `found` empty.
ResultCode CardRun::EncoderCheck(std::uint32_t needed, std::uint32_t& found) {
  found = 0;
  std::array<std::uint8_t, kPrinterPageBytes> page{};
  const ResultCode read = RepeatRead([&] { return ReadPrinterPage(link_, kPageEncoders, page); });
  if (read != 0) return 0;
  ResultCode result = 0;
  // Only bits in `needed` are looked at; later misses never overwrite the first code.
  const auto need = [&](std::uint32_t bit, bool there, ResultCode missing) {
    if ((needed & bit) == 0) return;
    if (there) found |= bit;
    else if (result == 0) result = missing;
  };
  need(kEncoderMagIso, (page[kMagneticByte] & kMagIsoBit) != 0, kMagEncoderMissingCode);
  need(kEncoderMagJis, (page[kMagneticByte] & kMagJisBit) != 0, kMagEncoderMissingCode);
  need(kEncoderContactIc, page[kContactIcByte] != 0, kIcEncoderMissingCode);
  need(kEncoderContactlessIc, page[kContactlessIcByte] != 0, kIcEncoderMissingCode);
  return result;
}

// Up to kMaxPositiveRepeats tests: 0 or kResultNotReadyD3 count as idle, the target-held, D4 and
// D5 codes keep waiting, and any other code is returned. When the tries run out, the last waiting
// code is returned, so a wait that never ends fails the copy.
ResultCode CardRun::WaitIdle() {
  ResultCode result = 0;
  for (unsigned tries = 0; tries < kMaxPositiveRepeats; ++tries) {
    if (tries != 0) Waits().Sleep(kRepeatWaitMs);
    result = CmdTestUnitReady(link_);
    if (result == 0 || result == kResultNotReadyD3) return 0;
    if (result != kResultTargetHeld && result != kResultNotReadyD4 && result != kResultNotReadyD5) return result;
  }
  return result;
}

// Same loop as WaitIdle with D3 and D4 swapped: D4 counts as ready here and D3 keeps waiting.
ResultCode CardRun::WaitCardReady() {
  ResultCode result = 0;
  for (unsigned tries = 0; tries < kMaxPositiveRepeats; ++tries) {
    if (tries != 0) Waits().Sleep(kRepeatWaitMs);
    result = CmdTestUnitReady(link_);
    if (result == 0 || result == kResultNotReadyD4) return 0;
    if (result != kResultNotReadyD3 && result != kResultTargetHeld && result != kResultNotReadyD5) return result;
  }
  return result;
}

ResultCode CardRun::FinishSide(bool eject) {
  const PrinterLink& c = link_;
  // Without eject, the card is retransferred and turned for its second side.
  if (!eject) return Repeat([&] { return CmdRetransferAndTurn(c); });
  // The eject's own failure is asked about: the card may still be inside.
  // Only the readiness check after it may say that the card is out and the
  // ribbon or film has just run out.
  if (const ResultCode ejected = Repeat([&] { return CmdRetransferAndEject(c); }); ejected != 0) return ejected;
  const ResultCode ready = Repeat([&] { return CmdTestUnitReady(c); });
  if (ready == kNoCardOrTrayOpenCode || ready == kRibbonUsedUpCode || ready == kFilmUsedUpCode) return 0;
  return ready;
}

// Turns the card at the print position without a retransfer, used when the first side printed
// nothing.
ResultCode CardRun::TurnCard() {
  return Repeat([&] { return CmdMoveCard(link_, kPositionPrint, 1, 0, 0); }, kCardTries);
}

// Sends the planes of the groups in `which` in the fixed order Y, M, C, K, overlay, mask,
// security. Absent planes are skipped, and the first failing send ends the loop. Each stored
// record starts with its spool header, which is cut off before sending.
ResultCode CardRun::SendPlanes(CardRecordSet& set, std::uint32_t which, std::int32_t side) {
  struct Plane {
    std::uint32_t group;
    CardSlot slot;
    std::int32_t bit;
  };
  constexpr std::array<Plane, 7> kOrder{{{kColour, CardSlot::kPlaneY, kPlaneIds.yellow},
                                         {kColour, CardSlot::kPlaneM, kPlaneIds.magenta},
                                         {kColour, CardSlot::kPlaneC, kPlaneIds.cyan},
                                         {kBlack, CardSlot::kPlaneK, kPlaneIds.black},
                                         {kOverlay, CardSlot::kPlaneOverlay, kPlaneIds.overlay},
                                         {kMask, CardSlot::kPlaneMask, kPlaneIds.mask},
                                         {kSecurity, CardSlot::kPlaneSecurity, kPlaneIds.security}}};
  for (const Plane& plane : kOrder) {
    const auto& record = set[plane.slot];
    if ((which & plane.group) == 0 || record.empty()) continue;
    // Planes are read back whole or not at all; a short one is never sent.
    if (record.size() != kSpoolRecordHeaderSize + spool::kPlaneBytes) return kBadReplyCode;
    const auto data = std::span(record).subspan(kSpoolRecordHeaderSize);
    if (const ResultCode r = CmdImageOut(link_, data, plane.bit, side); r != 0) return r;
  }
  return 0;
}

// The overlay bit carries overlayPosition, which ReadSideRecords put in the high nibble;
// positionCode 2 gives 0x20 | 4 = 0x24. With no bits set, nothing is sent and 0 is returned.
ResultCode CardRun::FilmPrint(const CardRecordSet& set, std::uint32_t which, std::int32_t side) {
  std::int32_t bits = 0;
  if ((which & kColour) != 0 && HasColour(set)) bits |= kFilmColour;
  if ((which & kBlack) != 0 && Has(set, CardSlot::kPlaneK)) bits |= kFilmBlack;
  if ((which & kOverlay) != 0 && Has(set, CardSlot::kPlaneOverlay)) bits |= kFilmOverlay | set.overlayPosition;
  if ((which & kMask) != 0 && Has(set, CardSlot::kPlaneMask)) bits |= kFilmMask;
  if (bits == 0) return 0;
  return Repeat([&] { return CmdPrintOnFilm(link_, bits, side); });
}

// One film pass takes every plane but security at once. A side with a security plane prints colour
// and black, then the security plane, then the mask. Otherwise an overlay-only side prints the
// overlay alone, and any other side prints colour, black and mask, leaving its overlay to
// SecondFilmPass. An empty side gets a blank black plane so the film pass has something to print.
ResultCode CardRun::PrintSide(CardRecordSet& set, std::int32_t side, bool& onePass) {
  onePass = CheckProtectedArea(set) == kOneFilmPass;
  // Runs `next` only when `a` succeeded, so the first failure is returned.
  const auto both = [](ResultCode a, auto next) { return a != 0 ? a : next(); };
  if (onePass) {
    if (!HasAnyPanel(set) && !Has(set, CardSlot::kPlaneOverlay)) PutBlankBlack(set);
    const std::uint32_t all = kColour | kBlack | kOverlay | kMask;
    return both(SendPlanes(set, all, side), [&] { return FilmPrint(set, all, side); });
  }
  if (Has(set, CardSlot::kPlaneSecurity)) {
    if (!HasColour(set) && !Has(set, CardSlot::kPlaneK)) PutBlankBlack(set);
    ResultCode r = SendPlanes(set, kColour | kBlack, side);
    if (r == 0) r = FilmPrint(set, kColour | kBlack, side);
    if (r == 0) r = WaitIdle();
    if (r == 0) r = SendPlanes(set, kSecurity, side);
    if (r == 0) r = Repeat([&] { return CmdSecurityPrint(link_, side); });
    // The mask gets its own pass after the security print; the overlay is left to SecondFilmPass.
    if (r == 0 && (Has(set, CardSlot::kPlaneOverlay) || Has(set, CardSlot::kPlaneMask))) {
      r = WaitIdle();
      if (r == 0) r = SendPlanes(set, kMask, side);
      if (r == 0) r = FilmPrint(set, kMask, side);
    }
    return r;
  }
  if (!HasAnyPanel(set) && Has(set, CardSlot::kPlaneOverlay)) {
    return both(SendPlanes(set, kOverlay, side), [&] { return FilmPrint(set, kOverlay, side); });
  }
  if (!HasAnyPanel(set)) PutBlankBlack(set);
  const std::uint32_t panels = kColour | kBlack | kMask;
  return both(SendPlanes(set, panels, side), [&] { return FilmPrint(set, panels, side); });
}

// The retransfer comes first; then the overlay is sent and printed, and the printer is waited on
// until idle.
ResultCode CardRun::SecondFilmPass(CardRecordSet& set, std::int32_t side) {
  ResultCode r = Repeat([&] { return CmdRetransfer(link_); });
  if (r == 0) r = SendPlanes(set, kOverlay, side);
  if (r == 0) r = FilmPrint(set, kOverlay, side);
  if (r == 0) r = WaitIdle();
  return r;
}

// ReadSideRecords picks file a or b from job_.side, so the side must be set first.
bool CardRun::ReadSet(CardSide side, CardRecordSet& set) {
  job_.side = side;
  return ReadSideRecords(job_, set);
}

// Returns true only for Ignore, which also stands for success. Cancel ends the job, and any other
// answer prints the card again. Repeats nobody was asked about are counted; on the third in a row
// the user gets a Cancel-only question, the card is ejected and the job ends.
bool CardRun::EndCopy(std::int32_t answer, bool asked) {
  if (answer == optui::kAnswerIgnore) {
    job_.cardOutcome = CardOutcome::kPrinted;
    job_.unaskedRepeats = 0;
    return true;
  }
  if (answer == optui::kAnswerCancel) {
    job_.cardOutcome = CardOutcome::kEndJob;
    return false;
  }
  job_.cardOutcome = CardOutcome::kPrintAgain;
  job_.repeatAnswered = asked;
  if (asked) {
    job_.unaskedRepeats = 0;
    return false;
  }
  // A card repeated again and again with nobody asked: the user ends it.
  if (++job_.unaskedRepeats >= kMaxUnaskedCardRepeats) {
    job_.unaskedRepeats = 0;
    const ErrorLookup found = LookupError(JobPhase::kPrinting, 0);
    SetPortStatus(port_, found.portStatus, kSeverityError);
    AskOptUi(port_, 0, found.message, optui::kKindCancel);
    EndQuestion(port_, optui::kAnswerCancel);
    // As a user's Cancel does: the card leaves the printer with the job.
    EjectCard(true);
    job_.cardOutcome = CardOutcome::kEndJob;
  }
  return false;
}

// A zero code means a repeat without a question. A nonzero code is reported, and a Cancel ejects
// the card before the copy ends.
bool CardRun::Fail(ResultCode code) {
  std::int32_t answer = optui::kAnswerRetry;
  bool asked = false;
  if (code != 0) {
    FailingStep step;
    answer = ReportError(port_, JobPhase::kPrinting, code, step);
    asked = Answered(step);
  }
  if (answer == optui::kAnswerCancel) EjectCard(true);
  return EndCopy(answer, asked);
}

// Every return goes through EndCopy or Fail, and Closer closes the temporary files and clears the
// side on each one.
bool CardRun::Print() {
  job_.side = CardSide::kNone;
  const spool::JobParameters& parameters = job_.jobParameters;
  // A low flags byte of 1 starts the card with a turn owed; PositionCard performs it with the
  // first move.
  job_.turnPending = (parameters.flags & 0xFFu) == 1 ? 1u : 0u;
  std::uint8_t sideMode = job_.effectiveSideMode;
  // Back-first takes effect only in the two two-sided modes; backFirst then holds that mode, and
  // otherwise it is 0.
  const bool backFirstAsked = ((parameters.flags >> 8) & 0xFFu) == kBackFirstFlag;
  const std::uint8_t backFirst =
      backFirstAsked && (sideMode == kSideModeTwo || sideMode == kSideModeFrontOnlyOfTwo) ? sideMode : 0;

  // Files that will not open give an unasked repeat.
  if (!OpenTempFilesForRead(job_.files)) return EndCopy(optui::kAnswerRetry, false);
  struct Closer {
    JobState& job;
    ~Closer() {
      CloseTempFiles(job.files);
      job.side = CardSide::kNone;
    }
  } closer{job_};

  const std::uint32_t needed = job_.encoders;
  std::uint32_t available = 0;
  ResultCode check = RibbonCheck(job_.frontPanels | job_.backPanels);
  if (check == 0) check = EncoderCheck(needed, available);
  if (check != 0) return Fail(check);
  // An empty `available` here means the page read failed (a missing encoder has already failed
  // above) or nothing was needed, so the needed encoders are assumed present.
  if (available == 0) available = needed;

  // Both sets are read now: the back's file-error record asks before
  // anything is printed.
  CardRecordSet front, back;
  if (!ReadSet(CardSide::kFront, front)) return EndCopy(optui::kAnswerRetry, false);
  const bool twoSets = sideMode == kSideModeTwo;
  if (twoSets && !ReadSet(CardSide::kBack, back)) return EndCopy(optui::kAnswerRetry, false);
  // The front is checked before the back, and the first file-error record found ends the copy with
  // that report's answer.
  for (CardRecordSet* set : {&front, &back}) {
    if (!Has(*set, CardSlot::kFileError)) continue;
    const StepEnd reported = ReportFileError(*this, *set);
    return EndCopy(reported.answer, reported.asked);
  }
  CardRecordSet& first = backFirst == kSideModeTwo ? back : front;
  // The card is encoded once, after its first side: with the records of
  // both sides.
  if (twoSets && needed != 0) MoveEncodingRecords(first, backFirst == kSideModeTwo ? front : back);
  // Front-only-of-two with back first runs as two-sided, but firstPrinted stays false. The card is
  // only turned by TurnCard, and the front is then printed as side 1.
  if (backFirst == kSideModeFrontOnlyOfTwo) sideMode = kSideModeTwo;

  // One-sided mode always prints its side, even a blank one; in the other modes an empty first
  // side is skipped and the card is only turned.
  const bool firstPrinted = sideMode != kSideModeNone && backFirst != kSideModeFrontOnlyOfTwo &&
                            (HasAnyPanel(first) || Has(first, CardSlot::kPlaneOverlay) ||
                             Has(first, CardSlot::kPlaneSecurity) || sideMode == kSideModeOne);

  // The hook sees the first side's set, which now also holds the encoding records.
  if (const StepEnd hook = RunUserHook(*this, first); !hook.ok) return EndCopy(hook.answer, hook.asked);

  {
    FailingStep step;
    // Without a settings record the commands still go out, with an empty payload and the flag
    // false.
    const auto& settings = first[CardSlot::kPrinterSettings];
    const auto payload = settings.empty() ? std::span<const std::uint8_t>{}
                                          : std::span<const std::uint8_t>(settings).subspan(kSpoolRecordHeaderSize);
    ResultCode sent = 0;
    // Each command is repeated on its own; the first failure stops the rest and is asked about,
    // and Ignore carries on.
    for (std::size_t i = 0; i < kSettingsCommands && sent == 0; ++i) {
      sent = Repeat([&] { return CmdSendSettings(link_, payload, !settings.empty(), i); });
    }
    if (sent != 0) {
      const std::int32_t answer = ReportError(port_, JobPhase::kCardFeed, sent, step);
      if (answer != optui::kAnswerIgnore) return EndCopy(answer, Answered(step));
    }
  }

  const bool encoding = parameters.magneticOption != 0 || parameters.icOption != 0;
  // Either option being nonzero means encoding, which chooses the first position; otherwise the
  // card goes straight to the print position.
  const StepEnd placed = encoding ? PositionForEncoding(available) : PositionCard(kPositionPrint, 1);
  if (!placed.ok) return EndCopy(placed.answer, placed.asked);

  bool onePass = true;
  if (firstPrinted) {
    if (const ResultCode r = PrintSide(first, 0, onePass); r != 0) return Fail(r);
  }
  if (encoding) {
    if (const ResultCode r = WaitCardReady(); r != 0) return Fail(r);
    const StepEnd encoded = EncodeCard(*this, first);
    if (!encoded.ok) return EndCopy(encoded.answer, encoded.asked);
    // After encoding, the card comes back to the print position before its side is finished.
    if (const StepEnd back0 = PositionCard(kPositionPrint, 1); !back0.ok) return EndCopy(back0.answer, back0.asked);
  }
  if (const ResultCode r = WaitCardReady(); r != 0) return Fail(r);
  // With no side mode nothing was printed, so the card is only ejected, and a failed eject ends
  // the job as a Cancel.
  if (sideMode == kSideModeNone) {
    if (!EjectCard(false)) return EndCopy(optui::kAnswerCancel, true);
    return EndCopy(optui::kAnswerIgnore, true);
  }
  if (firstPrinted) {
    ResultCode r = WaitIdle();
    // The overlay's second pass runs only when the side did not go in one pass and has both an
    // overlay and panels; an overlay-only side already printed it.
    if (r == 0 && !onePass && Has(first, CardSlot::kPlaneOverlay) && HasAnyPanel(first)) r = SecondFilmPass(first, 0);
    if (r != 0) return Fail(r);
  }
  // An unprinted first side is only turned; a printed one is retransferred and then turned, or
  // ejected in one-sided mode.
  const ResultCode finished = !firstPrinted ? TurnCard() : FinishSide(sideMode == kSideModeOne);
  if (finished != 0) return Fail(finished);
  if (sideMode == kSideModeOne) return EndCopy(optui::kAnswerIgnore, true);

  // The second side is the front after a back-first run, a blank black set for plain
  // front-only-of-two, and otherwise the back; sets left unused are freed before printing.
  CardRecordSet blank;
  CardRecordSet* second = &back;
  if (backFirst == kSideModeTwo) {
    FreeSideRecords(back);
    second = &front;
  } else if (backFirst == kSideModeFrontOnlyOfTwo) {
    second = &front;
  } else if (job_.effectiveSideMode == kSideModeFrontOnlyOfTwo) {
    AllocEmptyBlackPlane(blank);
    second = &blank;
  }
  if (second != &front) FreeSideRecords(front);
  if (const ResultCode r = PrintSide(*second, 1, onePass); r != 0) return Fail(r);
  ResultCode r = WaitCardReady();
  if (r == 0) r = WaitIdle();
  if (r == 0 && !onePass && Has(*second, CardSlot::kPlaneOverlay) && HasAnyPanel(*second)) r = SecondFilmPass(*second, 1);
  // The second side always ends with a retransfer and eject.
  if (r == 0) r = FinishSide(true);
  if (r != 0) return Fail(r);
  return EndCopy(optui::kAnswerIgnore, true);
}

// Only the port's own job is printed, and each call builds a fresh CardRun over the port.
bool PortCardSequence::PrintCard(JobState& job) {
  if (&job != &port_.job) return false;
  return CardRun(port_).Print();
}

}  // namespace zk::portmon
