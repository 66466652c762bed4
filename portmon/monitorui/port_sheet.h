// The port's two-page property sheet: the build's printer page with the
// name part both builds share, and the version page.
#pragma once

#include "platform/windows/property_sheet.h"
#include "portmon/monitorui/port_ui_context.h"

namespace zk::portui {

// Runs the sheet modally over `parent`: 1 after OK, 0 after Cancel, -1
// when it cannot be shown.
INT_PTR ShowPortSheet(HWND parent, PortUiContext& context);

// For the printer pages.
// Keeps the record the page was made with (from WM_INITDIALOG's lParam).
void KeepContext(HWND page, LPARAM lParam);
PortUiContext* ContextOf(HWND page);
// The name box as the page opens: an existing or already applied name
// read-only, else empty and taking a new name.
void InitNamePart(HWND page, const PortUiContext& context);
// On apply: stores a new port's name once, and the box turns read-only.
// False after telling the user why the name cannot be taken.
bool ApplyNamePart(HWND page, PortUiContext& context);
// A message of the string table, OK only, under the build's caption.
void ShowMessage(HWND page, unsigned stringId);
// Marks the sheet changed.
void MarkChanged(HWND page);
// The page's answer to PSN_APPLY.
INT_PTR AnswerApply(HWND page, bool accepted);

}  // namespace zk::portui
