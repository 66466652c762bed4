/*
 * Shows the status monitor's message boxes, each titled with the current build's status-monitor
 * caption, which is read again on every call. It also builds the texts of the failure,
 * save-failure and tab-confirmation boxes before handing them to ShowMessage.
 */
#include "statusmonitor/message_box.h"

#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "platform/win32/error_text.h"
#include "platform/win32/errors.h"
#include "product/product_build.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/status_table.h"

namespace zk::statmon {

std::u16string MessageTitle() { return std::u16string(product::CurrentBuild().shown.statusMonitorCaption); }

int ShowMessage(HWND owner, std::u16string_view text, UINT type) {
  // MessageBoxW needs a null-terminated string, which a string_view does not promise, so the text
  // is copied first.
  const std::u16string shown(text);
  return MessageBoxW(owner, shown.c_str(), MessageTitle().c_str(), type);
}

void FailureBox(HWND owner, std::u16string_view step, std::int32_t code, std::int32_t netError) {
  ShowMessage(owner, FailureText(step, code, netError), MB_ICONWARNING);
}

void TellSaveFailure(HWND owner, const std::filesystem::path& ini, DWORD error) {
  // A zero error means the save worked, so no box is shown.
  if (error == ERROR_SUCCESS) return;
  std::u16string text(kSaveFailedText);
  text += u"\r\n";
  // The path as Windows writes it when sysroot can map it, otherwise the widened native path.
  text += sysroot::WindowsPath(ini).value_or(text::Widen(ini.string()));
  text += u"\r\n";
  text += text::Widen(win32::DescribeError(error));
  ShowMessage(owner, text, MB_ICONWARNING);
}

bool ConfirmTabButton(HWND owner, int printerCount, bool apply) {
  // With no printer there is nothing to confirm: the warning is shown and no question is asked.
  if (printerCount == 0) {
    ShowMessage(owner, form::kNoPrinterConnected, MB_ICONWARNING);
    return false;
  }
  // Only OK counts as consent; Cancel or closing the box gives false.
  return ShowMessage(owner, apply ? form::kChangeQuestion : form::kShowQuestion, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

}  // namespace zk::statmon
