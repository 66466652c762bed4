// The wait before a settings write: while the printer is busy a modal
// window says so and asks it again every half second; it closes by itself
// once the printer is idle, or by the user's Cancel.
#pragma once

#include <functional>

#include "platform/windows/dialogs.h"
#include "statusmonitor/monitor_state.h"
#include "statusmonitor/printer_access.h"

namespace zk::statmon {

inline constexpr UINT kBusyRecheckMs = 500;
inline constexpr std::u16string_view kWaitText = u"印刷中かオフライン動作中です。終了後に保存します。";
inline constexpr std::u16string_view kWaitCancelText = u"キャンセル";

// True when the caller may write now, false when the user cancelled.
// `pollTimer` switches the main window's poll off (false) while the window
// is open and on (true) after.
bool WaitUntilIdle(PrinterAccess& access, MonitorState& state, HWND owner,
                   const std::function<void(bool)>& pollTimer);

}  // namespace zk::statmon
