/*
 * Runs a printer-driver style property sheet for a caller-supplied page provider.
 * CommonPropertySheetUIW creates a Session on its stack, registers its address in gOpen as the
 * handle the provider's callbacks present, and asks the provider in order: INIT, then
 * GET_INFO_HEADER through ShowSheet, then DESTROY. During INIT the provider adds pages through
 * Callback, which looks the handle up under gLock before touching the session. Once PropertySheetW
 * has the pages they belong to the sheet; otherwise the pages are destroyed here.
 */
#include "platform/loader/loader.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/compstui.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// One call of CommonPropertySheetUIW: its address is the handle the
// provider gets, checked against the open ones before any use.
struct Session {
  // Pages added so far; once handed to PropertySheetW they belong to the sheet, as sheetOwnsPages
  // records.
  PFNPROPSHEETUI provider = nullptr;
  PROPSHEETUI_INFO info{};
  std::vector<HPROPSHEETPAGE> pages;
  bool sheetOwnsPages = false;
};

std::mutex gLock;
std::set<Session*> gOpen;

// Only addresses of sessions still in gOpen are accepted, so a handle kept after its call has
// returned gets null.
Session* Find(HANDLE handle) {
  std::lock_guard guard(gLock);
  auto* session = static_cast<Session*>(handle);
  return gOpen.count(session) != 0 ? session : nullptr;
}

// Reason is set on the shared info before each call, so the provider reads it from info rather
// than from an argument.
LONG Ask(Session& s, WORD reason, LPARAM lParam) {
  s.info.Reason = reason;
  return s.provider(&s.info, lParam);
}

LONG_PTR AddPage(Session& s, HPROPSHEETPAGE page) {
  // A null page is refused with 0 and nothing recorded.
  if (page == nullptr) return 0;
  s.pages.push_back(page);
  return reinterpret_cast<LONG_PTR>(page);
}

// A dialog page's template: the model's own, or the caller module's by id.
const DialogTemplate* TemplateOf(const COMPROPSHEETUI& ui, const DLGPAGE& page) {
  if ((page.Flags & DPF_USE_HDLGTEMPLATE) != 0) return static_cast<const DialogTemplate*>(page.hDlgTemplate);
  // Looked up in the caller's module on each page. A module without the export yields null and the
  // page fails.
  const auto list = reinterpret_cast<ZkDialogTemplateProc>(
      GetProcAddress(reinterpret_cast<HMODULE>(ui.hInstCaller), "ZkDialogTemplate"));
  return list == nullptr ? nullptr : list(page.DlgTemplateID);
}

// The record's dialog pages, all or none; the first one's handle, 0 for a
// record that is incomplete.
LONG_PTR AddOptionPages(Session& s, const COMPROPSHEETUI* ui) {
  // A record with option items needs their array, even though the items are not shown.
  if (ui == nullptr || ui->cbSize < sizeof(COMPROPSHEETUI) || ui->cDlgPage == 0 || ui->pDlgPage == nullptr ||
      (ui->cOptItem != 0 && ui->pOptItem == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<HPROPSHEETPAGE> made;
  for (WORD i = 0; i < ui->cDlgPage; ++i) {
    const DLGPAGE& page = ui->pDlgPage[i];
    const DialogTemplate* form = TemplateOf(*ui, page);
    HPROPSHEETPAGE handle = nullptr;
    if (form != nullptr && page.DlgProc != nullptr) {
      const PROPSHEETPAGEW sheetPage{sizeof(PROPSHEETPAGEW), page.pTabName != nullptr ? PSP_USETITLE : 0u,
                                     ui->hInstCaller, form, page.pTabName, page.DlgProc,
                                     static_cast<LPARAM>(ui->UserData)};
      handle = CreatePropertySheetPageW(&sheetPage);
    }
    // One failing page destroys those already made, so the session gets all of the record's pages
    // or none.
    if (handle == nullptr) {
      for (HPROPSHEETPAGE done : made) DestroyPropertySheetPage(done);
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    made.push_back(handle);
  }
  s.pages.insert(s.pages.end(), made.begin(), made.end());
  // made is non-empty here because cDlgPage was checked above to be nonzero.
  return reinterpret_cast<LONG_PTR>(made.front());
}

LONG_PTR Callback(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
  Session* s = Find(handle);
  if (s == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
      // Pages can no longer be added once ShowSheet has handed the list to PropertySheetW.
      if (s->sheetOwnsPages) return 0;
      return AddPage(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam1));
    case CPSFUNC_ADD_PROPSHEETPAGEW:
      if (s->sheetOwnsPages || lParam1 == 0) return 0;
      return AddPage(*s, CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW*>(lParam1)));
    case CPSFUNC_ADD_PCOMPROPSHEETUIW:
      if (s->sheetOwnsPages) return 0;
      return AddOptionPages(*s, reinterpret_cast<const COMPROPSHEETUI*>(lParam1));
    case CPSFUNC_GET_PAGECOUNT:
      return static_cast<LONG_PTR>(s->pages.size());
    case CPSFUNC_SET_RESULT: {
      // Only a page of this sheet may report for it.
      const auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
      // A handle from another sheet, or a stale one, is ignored with 0 and the provider is not
      // asked.
      if (std::find(s->pages.begin(), s->pages.end(), page) == s->pages.end()) return 0;
      SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, page, static_cast<LRESULT>(lParam2)};
      Ask(*s, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result));
      return 1;
    }
    default:
      // The rest is not provided.
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
}

// The sheet from the provider's pages: CPSUI_OK, CPSUI_CANCEL or an error.
LONG ShowSheet(Session& s, HWND owner) {
  PROPSHEETUI_INFO_HEADER header{sizeof(PROPSHEETUI_INFO_HEADER), 0, nullptr, owner, nullptr, 0};
  // A header answer of 0 or less, or no pages, ends the sheet as an error before anything is
  // shown.
  if (Ask(s, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) <= 0 || s.pages.empty()) {
    return ERR_CPSUI_GETLASTERROR;
  }
  // The sheet makes the title: a title below 0x10000 names a string
  // resource, which this library has none of, and shows as no title.
  DWORD flags = (header.Flags & PSUIHDRF_NOAPPLYNOW) != 0 ? PSH_NOAPPLYNOW : 0;
  if ((header.Flags & PSUIHDRF_PROPTITLE) != 0) flags |= PSH_PROPTITLE;
  // An unset parent in the header falls back to the owner passed to CommonPropertySheetUIW.
  PROPSHEETHEADERW sheet{sizeof(PROPSHEETHEADERW), flags, header.hWndParent != nullptr ? header.hWndParent : owner,
                         header.hInst, header.pTitle, static_cast<UINT>(s.pages.size()), 0, nullptr,
                         s.pages.data()};
  // Set before showing, so the pages are not destroyed a second time afterwards and later
  // additions are refused.
  s.sheetOwnsPages = true;
  const INT_PTR answer = PropertySheetW(&sheet);
  if (answer < 0) return ERR_CPSUI_GETLASTERROR;
  // 1 is taken as OK; any other non-negative answer counts as Cancel.
  return answer == 1 ? CPSUI_OK : CPSUI_CANCEL;
}

}  // namespace

extern "C" LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI provider, LPARAM lParam, DWORD* result) {
  // Zeroed first, so early failures still report 0.
  if (result != nullptr) *result = 0;
  if (provider == nullptr) return ERR_CPSUI_INVALID_PDATA;
  Session s;
  s.provider = provider;
  s.info = PROPSHEETUI_INFO{sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION, 0, PROPSHEETUI_REASON_INIT, &s,
                            &Callback, lParam, 0, 0};
  {
    std::lock_guard guard(gLock);
    // Registered before INIT, because the provider adds its pages through Callback during that
    // call.
    gOpen.insert(&s);
  }
  LONG answer = ERR_CPSUI_GETLASTERROR;
  if (Ask(s, PROPSHEETUI_REASON_INIT, lParam) > 0) {
    answer = ShowSheet(s, owner);
    // DESTROY is sent only after a successful INIT, with TRUE when the sheet ended with OK.
    Ask(s, PROPSHEETUI_REASON_DESTROY, answer == CPSUI_OK ? TRUE : FALSE);
  }
  {
    std::lock_guard guard(gLock);
    // Removed before the session's storage goes away, so later callbacks with this handle fail in
    // Find.
    gOpen.erase(&s);
  }
  // Pages the sheet never took are still ours.
  if (!s.sheetOwnsPages) {
    for (HPROPSHEETPAGE page : s.pages) DestroyPropertySheetPage(page);
  }
  // Whatever the provider left in info.Result, typically set while handling SET_RESULT.
  if (result != nullptr) *result = static_cast<DWORD>(s.info.Result);
  return answer;
}
