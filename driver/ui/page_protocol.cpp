/*
 * Runs the message handling shared by the property-sheet pages. On WM_INITDIALOG it stores the
 * SheetContext taken from the page record in the dialog data. After that it checks the context on
 * every message and sends help, commands, other messages and sheet notifications to the page's
 * PageSteps, any of which may be null. Without a valid context, every message except WM_INITDIALOG
 * returns FALSE.
 */
#include "driver/ui/page_protocol.h"

#include <vector>

#include "driver/ui/dialog_controls.h"
#include "driver/ui/string_table.h"
#include "platform/windows/shell_notify.h"

namespace zk::ui {

namespace {

// WinHelp's table: pairs of DWORDs ending with 0.
std::vector<DWORD> HelpIds(std::span<const HelpPair> help) {
  // Each pair is flattened into the control id followed by its help context.
  std::vector<DWORD> ids;
  for (const HelpPair& pair : help) {
    ids.push_back(static_cast<DWORD>(pair.control));
    ids.push_back(pair.context);
  }
  ids.push_back(0);
  ids.push_back(0);
  return ids;
}

}  // namespace

SheetContext* KeepPageContext(HWND page, LPARAM initParam) {
  const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(initParam);
  // The page record's lParam carries the sheet's context pointer.
  auto* context = record != nullptr ? reinterpret_cast<SheetContext*>(record->lParam) : nullptr;
  if (!CheckSheetContext(context)) return nullptr;
  SetDialogData(page, reinterpret_cast<LONG_PTR>(context));
  return context;
}

SheetContext* PageContext(HWND page) {
  auto* context = reinterpret_cast<SheetContext*>(GetDialogData(page));
  return CheckSheetContext(context) ? context : nullptr;
}

void ApplyPermission(HWND page, const SheetContext& context, std::span<const HelpPair> help) {
  // Without permission, every control listed in the help table is disabled, so that table also
  // serves as the list of a page's editable controls.
  if (context.permission) return;
  for (const HelpPair& pair : help) EnableItem(page, pair.control, false);
}

bool HandleHelp(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const SheetContext& context,
                std::span<const HelpPair> help) {
  if (message != WM_HELP && message != WM_CONTEXTMENU) return false;
  // The table is rebuilt for each help message and is only valid during the WinHelp call.
  const std::vector<DWORD> ids = HelpIds(help);
  const auto data = reinterpret_cast<ULONG_PTR>(ids.data());
  if (message == WM_HELP) {
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    // hItemHandle is the control help was asked for; with no info the page itself is used.
    HWND control = info != nullptr ? static_cast<HWND>(info->hItemHandle) : page;
    WinHelpW(control, context.helpPath.c_str(), HELP_WM_HELP, data);
  } else {
    // For WM_CONTEXTMENU, wParam is the window that was right-clicked.
    WinHelpW(reinterpret_cast<HWND>(wParam), context.helpPath.c_str(), HELP_CONTEXTMENU, data);
  }
  return true;
}

INT_PTR Answer(HWND page, LONG_PTR result) {
  // The sheet reads a notification's answer from DWLP_MSGRESULT, and returning TRUE marks the
  // message as handled.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR KeepPage(HWND page, const SheetContext& context, int messageId, int control) {
  ShowMessage(page, context.printerName, messageId);
  if (HWND item = GetDlgItem(page, control); item != nullptr) SetFocus(item);
  // Answering TRUE to PSN_KILLACTIVE keeps the page active.
  return Answer(page, TRUE);
}

UINT NotifyCode(LPARAM lParam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  return header != nullptr ? header->code : 0;
}

INT_PTR RunPageProtocol(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const PageSteps& steps) {
  if (message == WM_INITDIALOG) {
    SheetContext* context = KeepPageContext(page, lParam);
    if (context != nullptr && steps.fill != nullptr) steps.fill(page, *context);
    // Returns TRUE even when no context was found, so the system sets the default focus.
    return TRUE;
  }
  SheetContext* context = PageContext(page);
  if (context == nullptr) return FALSE;
  if (HandleHelp(page, message, wParam, lParam, *context, steps.help)) return TRUE;
  if (message == WM_COMMAND) {
    return steps.command != nullptr ? steps.command(page, *context, CommandId(wParam), CommandCode(wParam)) : FALSE;
  }
  if (message != WM_NOTIFY) {
    return steps.other != nullptr ? steps.other(page, *context, message, wParam, lParam) : FALSE;
  }
  switch (NotifyCode(lParam)) {
    case PSN_SETACTIVE:
      if (steps.refresh != nullptr) steps.refresh(page, *context);
      return Answer(page, 0);
    case PSN_KILLACTIVE:
      // A page with a leave step gives its own answer; otherwise the page is committed and FALSE
      // lets it go.
      if (steps.leave != nullptr) return steps.leave(page, *context);
      CommitPage(*context);
      return Answer(page, FALSE);
    case PSN_APPLY:
      // Applies every page through ApplyPages and reports no error to the sheet.
      ApplyPages(*context);
      return Answer(page, PSNRET_NOERROR);
    default:
      return FALSE;
  }
}

}  // namespace zk::ui
