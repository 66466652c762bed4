/*
 * Reads the selected printer's status code and condition over USB or the network. StatusPoll stops
 * at once when no printer is known. For USB it first asks whether the unit is ready and treats
 * lost codes as a lost printer. It then hands off to the USB or network reader. The network path
 * sends one status request, waits for the matching reply and decodes it with DecodeConditionItem.
 * PollNetwork counts failures in a row in state.netFailCount and hides them until the count passes
 * kNetFailuresHidden. Setting state.printerCount to 0 is how every path marks the printer as lost.
 */
#include "statusmonitor/status_poll.h"

#include <algorithm>
#include <array>
#include <exception>

#include "platform/clock/clock.h"
#include "platform/net/winsock_errors.h"
#include "printeraccess/common/net_result.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/netlib/reply.h"

namespace zk::statmon {
namespace {

constexpr std::size_t kItemValueOffset = 3;
constexpr std::uint32_t kStatusRequestId = 0;

// Socket errors of a failed send that mean the printer cannot be reached.
constexpr std::array<std::int32_t, 6> kUnreachableErrors{net::WSAEADDRNOTAVAIL, net::WSAENETDOWN,
                                                         net::WSAENETUNREACH,   net::WSAETIMEDOUT,
                                                         net::WSAEHOSTDOWN,     net::WSAEHOSTUNREACH};

// An inclusive range, so it depends on the network codes being numbered in a row from
// kNetMalformedReply to kNetPrinterError.
bool IsNetFailure(ResultCode code) { return code >= kNetMalformedReply && code <= kNetPrinterError; }

// Makes up to kStatusReads calls and stops at the first that returns 0, processing messages
// between calls so the window stays responsive. The last call's result and value are written
// whatever the outcome: if the first call fails and the second returns 0, the second's values are
// used.
void PollUsb(PrinterAccess& access, MonitorState& state, ResultCode& status, std::int32_t& condition) {
  auto getStatus = ZK_STATMON_ENTRY(access.Usb(), ZKCMD_GetPrinterStatus);
  INT result = 0;
  INT value = 0;
  for (int read = 0; read < kStatusReads; ++read) {
    if (read > 0) access.Wait().ProcessMessages();
    if (getStatus(state.usbSlot, state.usbTarget, &result, &value) != 0) break;
  }
  status = result;
  condition = value;
}

// One status request with number 0 and its reply. Only a status reply that
// carries the condition item and the number 0 counts; anything else is
// waited past until the reply time is over.
PollResult ExchangeStatus(PrinterAccess& access, MonitorState& state) {
  // The request is built with the condition item as its first item.
  NetExchange exchange(access, state);
  BoundLibrary& net = access.Net();
  ZK_STATMON_ENTRY(net, U_Set1stPrinterInfo)(printer::status::kCondition, exchange.Request());
  std::uint32_t requestId = kStatusRequestId;
  const NetResult sent =
      ZK_STATMON_ENTRY(net, P_FlushStatusReq)(exchange.Handle(), &state.netError, &requestId, exchange.Request(), 0);
  state.netLastResult = sent;
  // When the send fails, the socket error goes back in the condition slot; PollNetwork compares it
  // against kUnreachableErrors.
  if (sent < 0) return {sent, state.netError};

  auto checkReply = ZK_STATMON_ENTRY(net, P_CheckReply);
  // The deadline is fixed once, so stray replies do not extend the wait.
  const std::uint64_t deadline = CurrentClock().TickMs() + kReplyTimeoutMs;
  bool strayReply = false;
  for (;;) {
    const std::uint64_t now = CurrentClock().TickMs();
    // The time left falls to zero once the deadline has passed, rather than wrapping around.
    const auto left = static_cast<std::uint32_t>(deadline > now ? deadline - now : 0);
    std::int32_t kind = 0;
    std::int32_t length = 0;
    requestId = kStatusRequestId;
    NetResult got = checkReply(exchange.Handle(), &state.netError, &requestId, &kind, exchange.Body(), &length, left);
    state.netLastResult = got;
    // A timeout after a stray reply is reported as a malformed reply, not as no answer.
    if (got == kNetTimeout && strayReply) got = kNetMalformedReply;
    if (got != kNetSuccess) return {got, 0};
    // The reported length is clamped to the buffer: -1 becomes 0, and an empty body never decodes.
    const std::size_t bodyLength = std::clamp<std::int32_t>(length, 0, static_cast<std::int32_t>(kReplyBodySize));
    if (kind == static_cast<std::int32_t>(net::ReplyKind::kStatus) && requestId == kStatusRequestId) {
      if (auto decoded = DecodeConditionItem(std::span(exchange.Body(), bodyLength))) return *decoded;
    }
    strayReply = true;
    // The loop waits again only while time remains.
    if (CurrentClock().TickMs() >= deadline) return {kNetMalformedReply, 0};
  }
}

void PollNetwork(PrinterAccess& access, MonitorState& state, ResultCode& status, std::int32_t& condition) {
  // Kept so a hidden failure can restore the condition shown before it.
  const std::int32_t previousCondition = condition;
  const PollResult got = ExchangeStatus(access, state);
  status = got.status;
  condition = got.condition;
  // Here `condition` still holds the socket error from a failed send.
  if (status == kNetSocketError &&
      std::find(kUnreachableErrors.begin(), kUnreachableErrors.end(), condition) != kUnreachableErrors.end()) {
    status = kLibraryNoPrinter;
    state.printerCount = 0;
  }
  // With netFailCount at 0, the first three failures in a row report success with the earlier
  // condition, and the fourth marks the printer lost. Any poll that does not fail resets the
  // count.
  if (IsNetFailure(status)) {
    ++state.netFailCount;
    if (state.netFailCount > kNetFailuresHidden) {
      status = kLibraryNoPrinter;
      state.printerCount = 0;
    } else {
      status = kResultSuccess;
      condition = previousCondition;
    }
  } else {
    state.netFailCount = 0;
  }
}

}  // namespace

bool IsLostCode(ResultCode code) {
  // Non-negative codes are never lost codes. The family is taken from the magnitude's bits under
  // kSubFamilyMask.
  if (code >= 0) return false;
  const std::uint32_t family = Magnitude(code) & kSubFamilyMask;
  return family == kTransportSrbStatusBase || family == kTransportHostStatusBase || code == kTransportTimeout ||
         code == kLibraryNoPrinter;
}

std::optional<PollResult> DecodeConditionItem(std::span<const std::uint8_t> body) {
  // At least four bytes are needed, and the first byte must be the condition item's number.
  if (body.size() <= kItemValueOffset || body[0] != printer::status::kCondition) return std::nullopt;
  const std::uint8_t value = body[kItemValueOffset];
  // Any value other than the error marker is itself the condition, with success as the status.
  if (value != printer::kConditionError) return PollResult{kResultSuccess, value};
  // The error form needs bytes 4 to 6 as well, so at least 7 bytes; a 6-byte body gives nullopt.
  if (body.size() < kItemValueOffset + 4) return std::nullopt;
  return PollResult{SenseError(SenseValue(body[4], body[5], body[6])), 0};
}

void StatusPoll(PrinterAccess& access, MonitorState& state, ResultCode& status, std::int32_t& condition) {
  // A lost printer is reported without calling any library.
  if (state.printerCount == 0) {
    status = kLibraryNoPrinter;
    condition = 0;
    return;
  }
  try {
    // Network printers skip the ready test, so this stays success for them.
    ResultCode ready = kResultSuccess;
    if (state.connection == ConnectionKind::kUsb) {
      ready = ZK_STATMON_ENTRY(access.Usb(), ZKCMD_TestUnitReady)(state.usbSlot, state.usbTarget);
    }
    status = ready;
    // `status` keeps the lost code the caller sees.
    if (IsLostCode(ready)) {
      state.printerCount = 0;
      return;
    }
    if (state.connection == ConnectionKind::kUsb) {
      PollUsb(access, state, status, condition);
    } else if (state.connection == ConnectionKind::kNetwork) {
      PollNetwork(access, state, status, condition);
    }
  } catch (const std::exception&) {
    // A library that cannot be bound, among others: the printer is gone.
    state.printerCount = 0;
  }
}

}  // namespace zk::statmon
