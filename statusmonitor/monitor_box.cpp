/*
 * Shows message boxes titled with the current build's status-monitor caption; FailureBox appends
 * the message for the result code and network error to the caller's own text.
 */
#include "statusmonitor/monitor_box.h"

#include <string>

#include "product/product_build.h"
#include "statusmonitor/status_table.h"

namespace zk::statmon {

int MonitorBox(HWND owner, std::u16string_view text, UINT flags) {
  const std::u16string caption(product::CurrentBuild().shown.statusMonitorCaption);
  // Both strings are copied so that MessageBoxW gets null-terminated text.
  return MessageBoxW(owner, std::u16string(text).c_str(), caption.c_str(), flags);
}

void FailureBox(HWND owner, std::u16string_view text, std::int32_t code, std::int32_t netError) {
  MonitorBox(owner, std::u16string(text) + u"\r詳細：" + MessageOf(code, netError), MB_ICONWARNING);
}

}  // namespace zk::statmon
