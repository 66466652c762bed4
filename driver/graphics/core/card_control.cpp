#include "driver/graphics/core/card_control.h"

#include <algorithm>
#include <array>
#include <variant>

#include "driver/graphics/core/port_address.h"
#include "driver/graphics/core/usb_card_library.h"
#include "platform/clock/clock.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/result_code.h"

namespace zk::graphics {

namespace {

// Card positions of a load or move; a move from position 4 is its own
// operation.
constexpr std::uint8_t kLastCardPosition = 3;
constexpr std::uint8_t kFromPosition = 4;
constexpr std::uint8_t kIcStations = 2;

void Pause() { CurrentClock().Sleep(kCardRetryPauseMs); }

// Calls `command` until it answers anything but a try-again result, at most
// kCardCommandTries times, pausing between calls.
template <class Command>
ResultCode Repeat(Command command) {
  ResultCode result = command();
  for (int tries = 1; result > 0 && tries < kCardCommandTries; ++tries) {
    Pause();
    result = command();
  }
  return result;
}

// Polls TEST UNIT READY until the printer is ready (4 or 0), reports busy
// (1) or fails; other try-again answers keep waiting.
ResultCode WaitUntilReady(const UsbCardLibrary& library, const UsbPrinterAddress& at) {
  ResultCode result = kResultSuccess;
  for (int polls = 0; polls < kReadyPolls; ++polls) {
    if (polls > 0) Pause();
    result = library.testUnitReady(at.hostAdapter, at.target);
    if (result == kResultNotReadyD4) return kResultSuccess;
    if (result <= 0 || result == kResultBusy) return result;
  }
  return result;
}

// The printer of the port among those the scan finds, or the result that
// ended the scan. A port whose printer is not among the first ones found is
// reported as no printer found rather than as done.
std::variant<UsbPrinterAddress, ResultCode> FindPortPrinter(const UsbCardLibrary& library,
                                                            const UsbPrinterAddress& port) {
  INT hostAdapter = -1;
  INT target = -1;
  ResultCode result = library.scanPrinter(&hostAdapter, &target);
  for (int next = 0; result == kResultSuccess; ++next) {
    const UsbPrinterAddress found{hostAdapter, target};
    if (found == port) return found;
    if (next == kScanNextLimit) return kLibraryNoPrinter;
    result = library.scanPrinterNext(&hostAdapter, &target);
  }
  return result;
}

// Loads a card when the printer reports none inside; `cannotLoad` tells
// that one cannot be loaded at the moment.
ResultCode LoadCard(const UsbCardLibrary& library, const UsbPrinterAddress& at, const CardControlRequest& request,
                    bool& cannotLoad) {
  library.testUnitReady(at.hostAdapter, at.target);  // clears a pending condition; its answer does not matter
  std::array<BYTE, printer::kCardPositionSize> position{};
  const ResultCode read = library.readPosition(at.hostAdapter, at.target, position.data());
  if (read < 0) return read;
  if (read > 0 || (position[0] & printer::kNoCardBit) == 0) {
    if (read == 0) Pause();
    cannotLoad = true;
    return kCardCannotLoad;
  }
  return Repeat([&] {
    return library.loadCard(at.hostAdapter, at.target, request.parameter, request.option, 0, 1);
  });
}

ResultCode Perform(const UsbCardLibrary& library, const UsbPrinterAddress& at, const CardControlRequest& request,
                   bool& cannotLoad) {
  ResultCode result = kResultSuccess;
  switch (request.operation) {
    case kCardLoad:
      result = LoadCard(library, at, request, cannotLoad);
      if (cannotLoad) return result;
      break;
    case kCardMove:
      result = Repeat([&] {
        return library.moveCard(at.hostAdapter, at.target, request.parameter, request.option, 0, 1);
      });
      break;
    case kCardMoveFromFour:
      result = Repeat([&] { return library.moveCard(at.hostAdapter, at.target, kFromPosition, 0, request.option, 1); });
      break;
    default:  // the IC stations
      return Repeat([&] {
        return library.icControl(at.hostAdapter, at.target, request.parameter - 1,
                                 request.operation == kIcStationOn ? 1 : 0);
      });
  }
  return result == kResultSuccess ? WaitUntilReady(library, at) : result;
}

}  // namespace

std::optional<CardControlRequest> CheckCardControlRequest(std::span<const std::uint8_t> input) {
  if (input.size() < kCardControlRequestSize) return std::nullopt;
  const CardControlRequest r{input[0], input[1], input[2]};
  const bool flagOption = r.option <= 1;
  switch (r.operation) {
    case kCardLoad:
    case kCardMove:
      if (r.parameter <= kLastCardPosition && flagOption) return r;
      break;
    case kCardMoveFromFour:
      if (r.parameter == kFromPosition && flagOption) return r;
      break;
    case kIcStationOff:
    case kIcStationOn:
      if (r.parameter >= 1 && r.parameter <= kIcStations) return r;
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::int32_t CardControl(std::u16string_view printer, const CardControlRequest& request) {
  const auto address = ReadUsbPortAddress(printer);
  if (!address) return kCardNoLibrary;
  const auto library = UsbCardLibrary::Load();
  if (!library) return kCardNoLibrary;
  const auto found = FindPortPrinter(*library, *address);
  if (const auto* failed = std::get_if<ResultCode>(&found)) return *failed;

  bool cannotLoad = false;
  const ResultCode result = Perform(*library, std::get<UsbPrinterAddress>(found), request, cannotLoad);
  if (cannotLoad) return kCardCannotLoad;
  return result > 0 ? kCardBusy : result;
}

ULONG CardControlEscape(DriverPdev& pdev, std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
  if (!ReadUsbPortAddress(pdev.printerName) || output.size() < kCardControlReplySize) return 0;
  const auto request = CheckCardControlRequest(input);
  if (!request) return 0;
  const auto reply = EncodeCardControlReply(CardControl(pdev.printerName, *request));
  std::copy(reply.begin(), reply.end(), output.begin());
  return 1;
}

}  // namespace zk::graphics
