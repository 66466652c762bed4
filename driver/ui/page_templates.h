// The module's page templates, kept as data, and the page table of each kind
// of sheet.
#pragma once

#include <span>

#include "driver/ui/sheet_context.h"

namespace zk::ui {

// None for an id the module has no template for.
const DialogTemplate* FindTemplate(int id);

// Setup, Print, Encode, Version.
std::span<const PageSlot> DocumentSheetPages();
// The printer sheet's single page, template 0.
std::span<const PageSlot> PrinterSheetPages();

INT_PTR SetupPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PrintPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR EncodePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// An empty page whose OK still reports the sheet's result.
INT_PTR PlaceholderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zk::ui
