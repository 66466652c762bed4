// The add, configure and delete flows behind the three entry points.
#pragma once

#include "platform/windows/window_types.h"

#include <chrono>
#include <optional>
#include <string>

namespace zk::portui {

// How long configuring a port waits for its document to end, asking every
// kBusyPoll; past it the user is told the port is busy and nothing is written.
inline constexpr std::chrono::milliseconds kBusyPoll{100};
inline constexpr std::chrono::minutes kBusyWaitLimit{3};

// Each: TRUE when done, FALSE with the last error set.
BOOL AddPortFlow(const std::optional<std::u16string>& server, HWND parent, std::u16string_view monitorName);
BOOL ConfigurePortFlow(const std::optional<std::u16string>& server, HWND parent, std::u16string_view portName);
BOOL DeletePortFlow(const std::optional<std::u16string>& server, std::u16string_view portName);

}  // namespace zk::portui
