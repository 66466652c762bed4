// What every page of the sheet does alike: where it keeps its context, the
// help of its controls, the controls a user without permission may not use,
// and how it keeps the user on it.
#pragma once

#include <span>

#include "driver/ui/sheet_context.h"

namespace zk::ui {

// (control id, help context id); the controls listed are also those a user
// without permission may not use.
struct HelpPair {
  int control;
  DWORD context;
};

// At WM_INITDIALOG: the context from the page record, kept in DWLP_USER.
SheetContext* KeepPageContext(HWND page, LPARAM initParam);
// The page's context, none before WM_INITDIALOG or once it fails its check.
SheetContext* PageContext(HWND page);

// Without permission, disables every control of the table.
void ApplyPermission(HWND page, const SheetContext& context, std::span<const HelpPair> help);

// WM_HELP and WM_CONTEXTMENU: true when handled.
bool HandleHelp(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const SheetContext& context,
                std::span<const HelpPair> help);

// The page's answer to a notification.
INT_PTR Answer(HWND page, LONG_PTR result);
// An invalid entry: the message, the focus on the control, the page kept.
INT_PTR KeepPage(HWND page, const SheetContext& context, int messageId, int control);

// A WM_COMMAND's control id and notification code.
constexpr int CommandId(WPARAM wParam) { return static_cast<int>(wParam & 0xFFFF); }
constexpr WORD CommandCode(WPARAM wParam) { return static_cast<WORD>((wParam >> 16) & 0xFFFF); }

// The notification code of a WM_NOTIFY.
UINT NotifyCode(LPARAM lParam);

// What a page does at each step of the protocol; absent steps do nothing
// (leaving then only commits the working record).
struct PageSteps {
  std::span<const HelpPair> help;
  void (*fill)(HWND page, SheetContext& context) = nullptr;      // WM_INITDIALOG
  void (*refresh)(HWND page, SheetContext& context) = nullptr;   // PSN_SETACTIVE
  INT_PTR (*leave)(HWND page, SheetContext& context) = nullptr;  // PSN_KILLACTIVE
  INT_PTR (*command)(HWND page, SheetContext& context, int id, WORD code) = nullptr;
  // Any message but commands and notifications (scrolls, drawing).
  INT_PTR (*other)(HWND page, SheetContext& context, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
};

// A page procedure's work: keeps the context at WM_INITDIALOG, answers help,
// runs the page's steps, and reports OK at PSN_APPLY.
INT_PTR RunPageProtocol(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const PageSteps& steps);

}  // namespace zk::ui
