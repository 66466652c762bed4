// The USB build's layer over the USB library: every call of the card
// sequence as a ZKCMD_ call at the job's host adapter and target, the card's
// printer settings as three mode pages, and the job start's presence,
// identity and job-information steps. The library's results are ResultCodes
// already.
#pragma once

#include "platform/win32/types.h"
#include "portmon/monitor/command_layer.h"
#include "portmon/monitor/port_record.h"
#include "printeraccess/common/job_info_buffer.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/common/usb_commands.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace zk::portmon {

struct UsbLink {
  INT hostAdapter = 0;
  INT target = 0;
  std::uint32_t outside = 0;  // the outside libraries' printer value
};

using PrinterLink = UsbLink;
inline PrinterLink LinkOf(const PortRecord& port) { return {port.job.usbHostAdapter, port.job.usbTarget}; }
// The outside libraries get a pointer to (host adapter << 8) | target.
void* OutsideArgument(PrinterLink& link);

// The plane numbers of ZKCMD_ImageOut; the security plane goes as black.
inline constexpr PlaneIds kPlaneIds{usbcmd::plane::kYellow, usbcmd::plane::kMagenta, usbcmd::plane::kCyan,
                                    usbcmd::plane::kBlack,  usbcmd::plane::kOverlay, usbcmd::plane::kMask,
                                    usbcmd::plane::kBlack};

// The card's printer settings: MODE SELECT of pages 0x28, 0x2A and 0x2C
// (`index` 0, 1, 2), every byte the card leaves to the printer 0xFF.
inline constexpr std::size_t kSettingsCommands = 3;
ResultCode CmdSendSettings(const UsbLink& link, std::span<const std::uint8_t> settingsPayload, bool hasRecord,
                           std::size_t index);

ResultCode CmdTestUnitReady(const UsbLink& link);
ResultCode CmdRezeroUnit(const UsbLink& link);
ResultCode ReadCardPlace(const UsbLink& link, CardPlace& place);
ResultCode CmdLoadCard(const UsbLink& link, std::int32_t position, std::int32_t turn, std::int32_t final);
ResultCode CmdMoveCard(const UsbLink& link, std::int32_t position, std::int32_t turn, std::int32_t option,
                       std::int32_t final);
ResultCode CmdPrintOnFilm(const UsbLink& link, std::int32_t panels, std::int32_t side);
ResultCode CmdSecurityPrint(const UsbLink& link, std::int32_t side);
ResultCode CmdRetransferAndTurn(const UsbLink& link);
ResultCode CmdRetransferAndEject(const UsbLink& link);
ResultCode CmdRetransfer(const UsbLink& link);
ResultCode CmdImageOut(const UsbLink& link, std::span<const std::uint8_t> data, std::int32_t plane,
                       std::int32_t side);
ResultCode CmdICControl(const UsbLink& link, std::int32_t station, std::int32_t phase);
ResultCode CmdWriteJisMagnetic(const UsbLink& link, std::string_view data);
ResultCode CmdWriteTracks(const UsbLink& link, const TrackData& track1, const TrackData& track2,
                          const TrackData& track3);

// MODE SENSE of the page (0x23, 0x28 or 0x2D), its first sense bytes into
// `page` (at least kPrinterPageBytes); kBadReplyCode when the reply is of
// another page.
ResultCode ReadPrinterPage(const UsbLink& link, std::uint8_t pageCode, std::span<std::uint8_t> page);

// The job start's steps.
// Identity reads of one presence check.
inline constexpr unsigned kIdentityTries = 4;
// The printer is busy with another job: it answers BUSY while another job
// holds it (this one waits in its line), and the target's busy mark is held
// while another process's card command runs. A job start waits for it as
// the TCP/IP build waits while the printer answers "wait".
constexpr bool BusyWithAnotherJob(ResultCode result) {
  return result == kResultBusy || result == kResultTargetHeld;
}
// Asked before each wait for a printer busy with another job: false once
// the job no longer waits (it was deleted). Without one, such answers are
// repeated within the step's bound like any other try-again result.
using KeepWaiting = std::function<bool()>;
// True when a printer answers at the link's address.
bool PrinterConnected(const UsbLink& link);
// 0 when a printer answers and one of kIdentityTries reads gives an identity
// other than `refused`; kPrinterNotFoundCode otherwise. A read answered with
// try again is repeated after the repeat wait and uses up no try, at most
// kMaxPositiveRepeats times; one answered busy with another job is repeated
// while `keepWaiting` says so, and its result is returned when it stops.
ResultCode CheckPrinterIdentity(const UsbLink& link, std::span<const std::uint8_t, 8> refused,
                                const KeepWaiting& keepWaiting = {});
// Writes the job-information buffer: a unit attention is sent again at once,
// another positive result after the repeat wait, both bounded; busy with
// another job is sent again while `keepWaiting` says so.
ResultCode WriteJobInfo(const UsbLink& link, const printer::JobInfo& info, const KeepWaiting& keepWaiting = {});

}  // namespace zk::portmon
