#include "statusmonitor/message_box.h"

#include "product/product_build.h"
#include "statusmonitor/status_table.h"

namespace zk::statmon {

std::u16string MessageTitle() { return std::u16string(product::CurrentBuild().shown.statusMonitorCaption); }

int ShowMessage(HWND owner, std::u16string_view text, UINT type) {
  const std::u16string shown(text);
  return MessageBoxW(owner, shown.c_str(), MessageTitle().c_str(), type);
}

void FailureBox(HWND owner, std::u16string_view step, std::int32_t code, std::int32_t netError) {
  ShowMessage(owner, FailureText(step, code, netError), MB_ICONWARNING);
}

}  // namespace zk::statmon
