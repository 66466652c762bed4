#include "statusmonitor/message_box.h"

#include "product/product_build.h"
#include "statusmonitor/main_form_ids.h"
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

bool ConfirmTabButton(HWND owner, int printerCount, bool apply) {
  if (printerCount == 0) {
    ShowMessage(owner, form::kNoPrinterConnected, MB_ICONWARNING);
    return false;
  }
  return ShowMessage(owner, apply ? form::kChangeQuestion : form::kShowQuestion, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

}  // namespace zk::statmon
