/*
 * Runs the add, configure and delete conversations with the port monitor over an Xcv channel, each
 * returning TRUE, or FALSE with the last error set. Add and configure edit a PortUiContext through
 * the property sheet and send the result encoded as the monitor's port config, while delete sends
 * only the port name. Configure first asks for the current config, polling every kBusyPoll while
 * the monitor answers that the port is busy, for up to kBusyWaitLimit. Outcome turns a send and
 * its status into the flow's result.
 */
#include "portmon/monitorui/port_flows.h"

#include "platform/clock/clock.h"
#include "platform/codec/little_endian.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitorui/port_sheet.h"
#include "portmon/monitorui/port_ui_build.h"
#include "portmon/monitorui/port_ui_resources.h"
#include "portmon/monitorui/xcv_client.h"

#include <array>

namespace zk::portui {
namespace {

// "GetConfigInfo" takes this much input, the 32-bit 1 at its end.
constexpr std::size_t kConfigQuerySize = 132;
// The 132-byte query is all zeros except the version at byte 128.
constexpr std::size_t kConfigQueryVersionOffset = 128;
// "DeletePort" takes the name in this much input, the 32-bit 1 at 228.
constexpr std::size_t kDeleteInputSize = 236;
// 113 units fill bytes 0 to 225, so bytes 226 and 227 stay zero and the monitor finds a terminator
// before the version at 228.
constexpr std::size_t kDeleteNameUnits = 113;
constexpr std::size_t kDeleteVersionOffset = 228;

// The outcome of a command: FALSE with the call's error, FALSE with the
// monitor's status, else TRUE.
BOOL Outcome(bool sent, DWORD status) {
  // A failed send returns FALSE without touching the last error.
  if (!sent) return FALSE;
  if (status != ERROR_SUCCESS) return FailWith(status);
  return TRUE;
}

}  // namespace

BOOL AddPortFlow(const std::optional<std::u16string>& server, HWND parent, std::u16string_view monitorName) {
  const auto channel = XcvChannel::Open(server, monitorName, XcvKind::kAdd);
  if (!channel) return FALSE;
  PortUiContext context;
  context.serverName = server;
  context.property = NewPortProperty();
  // Cancel and a sheet that cannot be shown both end the add as cancelled.
  if (ShowPortSheet(parent, context) != 1) return FailWith(ERROR_CANCELLED);
  context.property.SetCreationValues();
  // The name comes from the applied name part; an empty one is refused before anything is encoded.
  if (context.PortName().empty()) return FailWith(ERROR_INVALID_PARAMETER);
  auto config = portmon::EncodeXcvPortConfig({context.PortName(), context.property});
  if (!config) return FailWith(ERROR_INVALID_PARAMETER);
  DWORD status = 0;
  const bool sent = channel->Send(u"AddPort", *config, {}, status);
  return Outcome(sent, status);
}

BOOL ConfigurePortFlow(const std::optional<std::u16string>& server, HWND parent, std::u16string_view portName) {
  const auto channel = XcvChannel::Open(server, portName, XcvKind::kConfigure);
  if (!channel) return FALSE;
  PortUiContext context;
  context.existingPortName = std::u16string(portName);
  context.serverName = server;

  std::array<std::uint8_t, kConfigQuerySize> query{};
  le::Store(std::span(query), kConfigQueryVersionOffset, portmon::kXcvConfigVersion);
  std::array<std::uint8_t, portmon::kXcvPortConfigSize> answer{};
  std::optional<portmon::XcvPortConfig> config;
  Clock& clock = CurrentClock();
  // The deadline is the current tick plus three minutes, 180000 ms.
  const std::uint64_t giveUp = clock.TickMs() + static_cast<std::uint64_t>(
                                                    std::chrono::milliseconds(kBusyWaitLimit).count());
  for (;;) {
    // Cleared before each try so that an answer left from a busy round is never decoded.
    answer.fill(0);
    DWORD status = 0;
    if (!channel->Send(u"GetConfigInfo", query, answer, status)) return FALSE;
    config = portmon::DecodeXcvPortConfig(answer);
    if (config && !config->portName.empty()) break;
    // Any status other than busy ends the flow: a failing status is passed on, and success with an
    // undecodable or nameless answer becomes ERROR_INVALID_DATA.
    if (status != ERROR_PRINT_MONITOR_IN_USE) return FailWith(status != ERROR_SUCCESS ? status : ERROR_INVALID_DATA);
    // The port is printing: wait for its document to end, within the bound.
    if (clock.TickMs() >= giveUp) {
      const std::u16string caption(BuildCaption());
      MessageBoxW(parent, UiString(kStringPortBusy).c_str(), caption.c_str(), MB_OK);
      return FailWith(ERROR_PRINT_MONITOR_IN_USE);
    }
    clock.Sleep(static_cast<std::uint32_t>(kBusyPoll.count()));
  }

  context.property = config->property;
  // Only a sheet that cannot be shown stops here, with TRUE and nothing sent; after OK or Cancel
  // the property as the sheet left it is sent.
  if (ShowPortSheet(parent, context) == -1) return TRUE;
  // The port name from the monitor's answer is kept, and only the property is replaced.
  config->property = context.property;
  auto bytes = portmon::EncodeXcvPortConfig(*config);
  if (!bytes) return FailWith(ERROR_INVALID_PARAMETER);
  DWORD status = 0;
  const bool sent = channel->Send(u"ConfigPort", *bytes, {}, status);
  return Outcome(sent, status);
}

BOOL DeletePortFlow(const std::optional<std::u16string>& server, std::u16string_view portName) {
  const auto channel = XcvChannel::Open(server, portName, XcvKind::kDelete);
  if (!channel) return FALSE;
  std::array<std::uint8_t, kDeleteInputSize> input{};
  // Names longer than 113 units are cut to 113.
  const auto name = portName.substr(0, kDeleteNameUnits);
  for (std::size_t i = 0; i < name.size(); ++i) {
    le::Store(std::span(input), 2 * i, static_cast<std::uint16_t>(name[i]));
  }
  le::Store(std::span(input), kDeleteVersionOffset, std::uint32_t{1});
  DWORD status = 0;
  const bool sent = channel->Send(u"DeletePort", input, {}, status);
  return Outcome(sent, status);
}

}  // namespace zk::portui
