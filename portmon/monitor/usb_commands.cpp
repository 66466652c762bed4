// The USB command layer over the USB library's exports.
#include "portmon/monitor/usb_commands.h"

#include "platform/clock/clock.h"
#include "portmon/monitor/card_print.h"
#include "portmon/monitor/repeat_wait.h"
#include "printeraccess/common/job_mode_pages.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/usblib/usblib_exports.h"

#include <algorithm>
#include <array>

namespace zk::portmon {
namespace {

// Every print, security-print and retransfer call here passes this as its last argument, while
// load and move take theirs from the caller.
constexpr INT kFinal = 1;
// The job reads and writes the printer's current values, never its saved ones.
constexpr INT kCurrentValues = 0;
constexpr INT kDoNotSave = 0;
// Size of the buffer given to ZKCMD_ModeSense, which is passed no length, so it must hold the
// longest page the printer may return.
constexpr std::size_t kLargestSensePage = 84;

// Clamps a byte count to the largest INT, so a span longer than 0x7FFFFFFF bytes is passed as
// 0x7FFFFFFF instead of wrapping to a negative length.
INT Length(std::size_t size) { return static_cast<INT>(std::min<std::size_t>(size, 0x7FFFFFFF)); }
// A track whose code is 0 goes to the library as a null pointer with length 0, whatever its text
// holds.
const char* TextOf(const TrackData& track) { return track.code == 0 ? nullptr : track.text.data(); }
INT LengthOf(const TrackData& track) { return track.code == 0 ? 0 : Length(track.text.size()); }

}  // namespace

// Packs the link into one value; for example, host adapter 2 and target 5 give 0x205. It is stored
// in the link itself, so the returned pointer is valid only while that link lives.
void* OutsideArgument(PrinterLink& link) {
  link.outside = (static_cast<std::uint32_t>(link.hostAdapter) << 8) | static_cast<std::uint32_t>(link.target);
  return &link.outside;
}

ResultCode CmdSendSettings(const UsbLink& link, std::span<const std::uint8_t> settingsPayload, bool hasRecord,
                           std::size_t index) {
  // Without a record the three pages are built from an empty payload.
  const printer::JobModePages pages = printer::BuildJobModePages(hasRecord ? settingsPayload : std::span<const std::uint8_t>{});
  const std::array<std::span<const std::uint8_t>, kSettingsCommands> inOrder{pages.printSettings, pages.magnetic,
                                                                              pages.laminator};
  // An index past the last page sends nothing and returns 0, so running over the pages is never
  // reported as an error.
  if (index >= inOrder.size()) return 0;
  const auto page = inOrder[index];
  // The page code for MODE SELECT is read from the page's own byte at kSelectPageCodeByte, so each
  // built page must be at least that long.
  return ZKCMD_ModeSelect(link.hostAdapter, link.target, kDoNotSave, page[printer::kSelectPageCodeByte], page.data());
}

ResultCode CmdTestUnitReady(const UsbLink& link) { return ZKCMD_TestUnitReady(link.hostAdapter, link.target); }
ResultCode CmdRezeroUnit(const UsbLink& link) { return ZKCMD_RezeroUnit(link.hostAdapter, link.target); }

ResultCode ReadCardPlace(const UsbLink& link, CardPlace& place) {
  std::array<std::uint8_t, printer::kCardPositionSize> bytes{};
  if (const ResultCode r = ZKCMD_ReadPosition(link.hostAdapter, link.target, bytes.data()); r != 0) return r;
  const printer::CardPosition decoded = printer::DecodeCardPosition(bytes);
  place.noCard = decoded.noCard;
  // kindB can be true only when no card is present.
  place.kindB = decoded.noCard && decoded.noCardKind != 0;
  place.position = decoded.positionCode;
  return 0;
}

ResultCode CmdLoadCard(const UsbLink& link, std::int32_t position, std::int32_t turn, std::int32_t final) {
  return ZKCMD_LoadCard(link.hostAdapter, link.target, position, turn, 0, final);
}
ResultCode CmdMoveCard(const UsbLink& link, std::int32_t position, std::int32_t turn, std::int32_t option,
                       std::int32_t final) {
  return ZKCMD_MoveCard(link.hostAdapter, link.target, position, turn, option, final);
}
ResultCode CmdPrintOnFilm(const UsbLink& link, std::int32_t panels, std::int32_t side) {
  return ZKCMD_Print(link.hostAdapter, link.target, panels, side, kFinal);
}
ResultCode CmdSecurityPrint(const UsbLink& link, std::int32_t side) {
  return ZKCMD_SecurityPrint(link.hostAdapter, link.target, usbcmd::kSecurityPanelValue, side, kFinal);
}
ResultCode CmdRetransferAndTurn(const UsbLink& link) {
  return ZKCMD_RetransferAndTurn(link.hostAdapter, link.target, kFinal);
}
ResultCode CmdRetransferAndEject(const UsbLink& link) {
  return ZKCMD_RetransferAndEject(link.hostAdapter, link.target, kFinal);
}
ResultCode CmdRetransfer(const UsbLink& link) { return ZKCMD_Retransfer(link.hostAdapter, link.target, kFinal); }
ResultCode CmdImageOut(const UsbLink& link, std::span<const std::uint8_t> data, std::int32_t plane,
                       std::int32_t side) {
  return ZKCMD_ImageOut(link.hostAdapter, link.target, data.data(), Length(data.size()), plane, side);
}
ResultCode CmdICControl(const UsbLink& link, std::int32_t station, std::int32_t phase) {
  return ZKCMD_ICControl(link.hostAdapter, link.target, station, phase);
}
ResultCode CmdWriteJisMagnetic(const UsbLink& link, std::string_view data) {
  return ZKCMD_WriteMagData(link.hostAdapter, link.target, data.data(), Length(data.size()), usbcmd::kMagFormat);
}
ResultCode CmdWriteTracks(const UsbLink& link, const TrackData& t1, const TrackData& t2, const TrackData& t3) {
  return ZKCMD_WriteISO3TrackMagData(link.hostAdapter, link.target, t1.code, TextOf(t1), LengthOf(t1), t2.code,
                                     TextOf(t2), LengthOf(t2), t3.code, TextOf(t3), LengthOf(t3));
}

ResultCode ReadPrinterPage(const UsbLink& link, std::uint8_t pageCode, std::span<std::uint8_t> page) {
  // A buffer that is too short is refused before anything is sent to the printer.
  if (page.size() < kPrinterPageBytes) return kLibraryInvalidArgument;
  std::array<std::uint8_t, kLargestSensePage> sense{};
  if (const ResultCode r = ZKCMD_ModeSense(link.hostAdapter, link.target, kCurrentValues, pageCode, sense.data());
      r != 0) {
    return r;
  }
  // A reply for another page leaves `page` untouched.
  if (sense[printer::kSensePageCodeByte] != pageCode) return kBadReplyCode;
  // Copies min(page.size(), 84) bytes; a longer `page` keeps its bytes beyond 84 unchanged.
  std::copy_n(sense.begin(), std::min(page.size(), sense.size()), page.begin());
  return 0;
}

bool PrinterConnected(const UsbLink& link) {
  // The presence check takes pointers, so local copies are passed and the const link stays as it
  // is.
  INT hostAdapter = link.hostAdapter;
  INT target = link.target;
  return ZKCMD_CheckIfConnected(&hostAdapter, &target) == 1;
}

// When `keepWaiting` stops the wait, the busy result itself is returned rather than
// kPrinterNotFoundCode. StartPrinterJob relies on this to refuse the document instead of asking
// the user.
ResultCode CheckPrinterIdentity(const UsbLink& link, std::span<const std::uint8_t, 8> refused,
                                const KeepWaiting& keepWaiting) {
  if (!PrinterConnected(link)) return kPrinterNotFoundCode;
  unsigned repeats = 0;
  // `tries` advances only at the bottom of the loop, after a read that was neither a busy wait nor
  // a counted repeat.
  for (unsigned tries = 0; tries < kIdentityTries;) {
    std::array<std::uint8_t, 8> identity{};
    const ResultCode read = ZKCMD_ReadBuffer(link.hostAdapter, link.target, printer::kBufferModeData,
                                             printer::buffer::kIdentity, identity.data(), 0, Length(identity.size()));
    // Try again (another process's command holds the printer, or it is not
    // ready): read again after the repeat wait without using up a try; a
    // printer busy with another job is waited for as long as the job waits.
    if (read > 0 && keepWaiting && BusyWithAnotherJob(read)) {
      if (!keepWaiting()) return read;
      CurrentClock().Sleep(kRepeatWaitMs);
      continue;
    }
    // `repeats` covers the whole call and is not reset per try. Once kMaxPositiveRepeats repeats
    // are spent, each further positive result uses up a try.
    if (read > 0 && repeats < kMaxPositiveRepeats) {
      ++repeats;
      CurrentClock().Sleep(kRepeatWaitMs);
      continue;
    }
    ++tries;
    // A successful read whose 8 bytes equal `refused` fails the try just like an error does. Four
    // such reads end in kPrinterNotFoundCode.
    if (read == 0 && !std::equal(identity.begin(), identity.end(), refused.begin())) return 0;
  }
  return kPrinterNotFoundCode;
}

ResultCode WriteJobInfo(const UsbLink& link, const printer::JobInfo& info, const KeepWaiting& keepWaiting) {
  const printer::JobInfoBytes bytes = printer::EncodeJobInfo(info);
  ResultCode result = 0;
  // The bound kMaxPositiveRepeats is shared by unit attentions and other positive results. Busy
  // answers while `keepWaiting` holds do not count toward it.
  for (unsigned tries = 0; tries < kMaxPositiveRepeats;) {
    result = ZKCMD_WriteBuffer(link.hostAdapter, link.target, printer::kBufferModeData, printer::buffer::kJobInfo,
                               bytes.data(), 0, Length(bytes.size()));
    // A unit attention is sent again immediately, without the repeat wait.
    if (result == kSenseUnitAttention2900 || result == kSenseUnitAttention2800) {
      ++tries;
      continue;
    }
    // Success (0) and negative errors end the loop at once.
    if (result <= 0) return result;
    if (keepWaiting && BusyWithAnotherJob(result)) {
      if (!keepWaiting()) return result;
    } else {
      ++tries;
    }
    // Reached both by a counted positive result and by a busy wait that is still allowed to
    // continue.
    CurrentClock().Sleep(kRepeatWaitMs);
  }
  // After the bound this is the last positive result or unit attention. StartPrinterJob then
  // reports it to the user through ReportError.
  return result;
}

}  // namespace zk::portmon
