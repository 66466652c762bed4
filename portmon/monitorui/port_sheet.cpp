/*
 * Builds and runs the port's two-page property sheet and provides the helpers both pages share.
 * Each page is created with the PortUiContext's address as its lParam. On WM_INITDIALOG a page
 * stores that address in DWLP_USER through KeepContext, and ContextOf reads it back. The printer
 * page calls InitNamePart when it opens and ApplyNamePart on PSN_APPLY, then answers with
 * AnswerApply.
 */
#include "portmon/monitorui/port_sheet.h"

#include "platform/text/format.h"
#include "portmon/monitorui/port_names.h"
#include "portmon/monitorui/port_ui_build.h"
#include "portmon/monitorui/port_ui_resources.h"

#include <array>
#include <vector>

namespace zk::portui {
namespace {

// Only WM_INITDIALOG is handled, since the page has nothing to apply.
INT_PTR VersionPageProc(HWND page, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  SetDlgItemTextW(page, kVersionText, text::Format(u"Version: %s", kVersion).c_str());
  SetDlgItemTextW(page, kNoticeText, u"Adds and sets up the card printer's ports.");
  return TRUE;
}

// A port's name, once it exists or is stored, is no longer typed: the port
// is made under the name the box shows.
void FixName(HWND page) { SendDlgItemMessageW(page, kNameEdit, EM_SETREADONLY, TRUE, 0); }

std::u16string ReadText(HWND page, int id, int limit) {
  std::vector<WCHAR> buffer(static_cast<std::size_t>(limit) + 1, 0);
  // The buffer holds limit units plus the terminator, so longer text comes back cut to limit
  // units.
  const UINT length = GetDlgItemTextW(page, id, buffer.data(), limit + 1);
  return std::u16string(buffer.data(), length);
}

}  // namespace

INT_PTR ShowPortSheet(HWND parent, PortUiContext& context) {
  const std::u16string propertyTitle = UiString(kStringPropertyTitle);
  const std::u16string versionTitle = UiString(kStringVersionTitle);
  const LPARAM record = reinterpret_cast<LPARAM>(&context);
  // The templates are values; the instance gives the pages the library's icon.
  const HINSTANCE instance = ModuleInstance();
  const std::array<PROPSHEETPAGEW, 2> pages{{
      {sizeof(PROPSHEETPAGEW), PSP_USETITLE, instance, &PrinterPageTemplate(kUsbBuild), propertyTitle.c_str(),
       &PrinterPageProc, record},
      {sizeof(PROPSHEETPAGEW), PSP_USETITLE, instance, &VersionPageTemplate(), versionTitle.c_str(),
       &VersionPageProc, record},
  }};
  std::array<HPROPSHEETPAGE, 2> handles{};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    handles[i] = CreatePropertySheetPageW(&pages[i]);
    // When a page cannot be made, the pages already made are destroyed and -1 is returned, which
    // the flows treat as a sheet not shown.
    if (handles[i] == nullptr) {
      for (std::size_t j = 0; j < i; ++j) DestroyPropertySheetPage(handles[j]);
      return -1;
    }
  }
  const std::u16string caption(BuildCaption());
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = 0;
  header.hwndParent = parent;
  header.hInstance = instance;
  header.pszCaption = caption.c_str();
  header.nPages = static_cast<UINT>(handles.size());
  header.nStartPage = 0;
  header.phpage = handles.data();
  return PropertySheetW(&header);
}

void KeepContext(HWND page, LPARAM lParam) {
  // A page's WM_INITDIALOG carries its PROPSHEETPAGEW, whose lParam is the record.
  const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  // A null lParam stores 0, so ContextOf then returns null.
  SetWindowLongPtrW(page, DWLP_USER, sheetPage != nullptr ? sheetPage->lParam : 0);
}

PortUiContext* ContextOf(HWND page) { return reinterpret_cast<PortUiContext*>(GetWindowLongPtrW(page, DWLP_USER)); }

void InitNamePart(HWND page, const PortUiContext& context) {
  // An already applied name is also shown read-only, so reopening the sheet during the same add
  // cannot change it.
  if (!context.IsNewPort() || !context.newPortName.empty()) {
    SetDlgItemTextW(page, kNameEdit, context.PortName().c_str());
    FixName(page);
  } else {
    SetDlgItemTextW(page, kNameEdit, u"");
    SendDlgItemMessageW(page, kNameEdit, EM_LIMITTEXT, kNewNameLimit, 0);
  }
}

bool ApplyNamePart(HWND page, PortUiContext& context) {
  // Existing ports and already applied names pass unchanged, so only the first apply of a new port
  // validates the name.
  if (!context.IsNewPort() || !context.newPortName.empty()) return true;
  const std::u16string name = ReadText(page, kNameEdit, kNameReadLimit);
  if (name.empty()) {
    ShowMessage(page, kStringNameEmpty);
    return false;
  }
  if (!IsValidPortName(name, context.serverName)) {
    ShowMessage(page, kStringNameInvalid);
    return false;
  }
  // Stores at most 255 units, which is kNewPortNameUnits less one.
  context.newPortName = name.substr(0, kNewPortNameUnits - 1);
  FixName(page);
  return true;
}

void ShowMessage(HWND page, unsigned stringId) {
  const std::u16string caption(BuildCaption());
  MessageBoxW(page, UiString(stringId).c_str(), caption.c_str(), MB_OK);
}

void MarkChanged(HWND page) { PropSheet_Changed(GetParent(page), page); }

INT_PTR AnswerApply(HWND page, bool accepted) {
  // Returning TRUE makes the sheet read the result set here; PSNRET_INVALID keeps the sheet open
  // on this page.
  SetDialogResult(page, accepted ? PSNRET_NOERROR : PSNRET_INVALID);
  return TRUE;
}

}  // namespace zk::portui
