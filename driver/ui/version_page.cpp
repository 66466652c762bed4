// The Version page, and the printer sheet's empty page.
#include <string>

#include "driver/ui/dialog_controls.h"
#include "driver/ui/page_controls.h"
#include "driver/ui/page_protocol.h"
#include "driver/ui/page_templates.h"
#include "product/product_build.h"

namespace zk::ui {

namespace {

constexpr char kVersionNumber[] = "8.00";
constexpr char16_t kNoticeText[] = u"Drives the card printer from any Windows application.";

// The common part of both pages: nothing to validate, OK reports the result.
INT_PTR Notify(HWND page, SheetContext& context, LPARAM lParam) {
  switch (NotifyCode(lParam)) {
    case PSN_SETACTIVE:
      return Answer(page, 0);
    case PSN_KILLACTIVE:
      CommitPage(context);
      return Answer(page, FALSE);
    case PSN_APPLY:
      ApplyPages(context);
      return Answer(page, PSNRET_NOERROR);
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace version;
  if (message == WM_INITDIALOG) {
    if (KeepPageContext(page, lParam) != nullptr) {
      SetItemText(page, kProduct, product::CurrentBuild().shown.driverTitle);
      SetItemText(page, kVersion, FormatText("Version %s", kVersionNumber));
      SetItemText(page, kNotice, kNoticeText);
    }
    return TRUE;
  }
  SheetContext* context = PageContext(page);
  if (context == nullptr) return FALSE;
  if (HandleHelp(page, message, wParam, lParam, *context, {})) return TRUE;
  if (message == WM_NOTIFY) return Notify(page, *context, lParam);
  return FALSE;
}

INT_PTR PlaceholderPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    KeepPageContext(page, lParam);
    return TRUE;
  }
  SheetContext* context = PageContext(page);
  if (context == nullptr || message != WM_NOTIFY) return FALSE;
  return Notify(page, *context, lParam);
}

}  // namespace zk::ui
