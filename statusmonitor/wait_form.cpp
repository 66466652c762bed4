/*
 * Runs a modal wait window from an in-memory template. Its procedure rechecks the printer on a
 * timer and reaches the caller's access and state through a WaitContext pointer kept in the
 * window's user data. The value the dialog ends with, kIdle or kCancelled, tells the caller which
 * way it closed.
 */
#include "statusmonitor/wait_form.h"

#include "platform/windows/controls.h"
#include "product/product_build.h"
#include "statusmonitor/modal_form.h"
#include "statusmonitor/printer_busy.h"

namespace zk::statmon {
namespace {

constexpr UINT_PTR kRecheckTimer = 1;
constexpr int kTextId = 100;
constexpr INT_PTR kIdle = 2;
// Kept apart from -1, which DialogBoxIndirectParamW returns when it fails, so a failure also reads
// as not idle.
constexpr INT_PTR kCancelled = -2;

struct WaitContext {
  PrinterAccess& access;
  MonitorState& state;
};

INT_PTR WaitProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The pointer must be stored before the timer starts, since each WM_TIMER reads it back.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetTimer(dialog, kRecheckTimer, kBusyRecheckMs, nullptr);
      return TRUE;
    case WM_TIMER: {
      auto* context = reinterpret_cast<WaitContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
      if (wParam == kRecheckTimer && context != nullptr && !PrinterBusy(context->access, context->state)) {
        KillTimer(dialog, kRecheckTimer);
        EndDialog(dialog, kIdle);
      }
      return TRUE;
    }
    case WM_COMMAND:
      // Cancel, and any other way of closing the window.
      if ((wParam & 0xFFFF) == IDCANCEL) {
        KillTimer(dialog, kRecheckTimer);
        EndDialog(dialog, kCancelled);
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

bool WaitUntilIdle(PrinterAccess& access, MonitorState& state, HWND owner, const std::function<void(bool)>& pollTimer) {
  // An idle printer writes at once, with no window shown and the poll left running.
  if (!PrinterBusy(access, state)) return true;
  // The poll stays off for as long as the window is open and is switched back on however it
  // closed.
  pollTimer(false);
  DialogTemplate t = ModalFormTemplate(product::CurrentBuild().shown.statusMonitorCaption, 220, 64);
  t.items = {
      {ControlClass::kStatic, kTextId, std::u16string(kWaitText), SS_LEFT, 8, 10, 204, 16},
      {ControlClass::kButton, IDCANCEL, std::u16string(kWaitCancelText), BS_PUSHBUTTON | WS_TABSTOP, 80, 40, 60, 14},
  };
  // This context lives on this frame, which is enough because DialogBoxIndirectParamW returns only
  // after EndDialog.
  WaitContext context{access, state};
  const INT_PTR outcome = DialogBoxIndirectParamW(nullptr, &t, owner, &WaitProcedure, reinterpret_cast<LPARAM>(&context));
  pollTimer(true);
  return outcome == kIdle;
}

}  // namespace zk::statmon
