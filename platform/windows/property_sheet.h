// Property sheets and wizards of the UI model. A sheet is a modal dialog
// with a tab control (or, for a wizard, Back/Next/Finish) above OK, Cancel
// and Apply; each page is a child dialog made from its template when it is
// first shown, and told of the sheet's events by WM_NOTIFY with a PSHNOTIFY.
// A page answers through DWLP_MSGRESULT:
// - PSN_SETACTIVE: 0 shows the page, -1 passes over it;
// - PSN_KILLACTIVE: TRUE keeps the page (the user stays on it);
// - PSN_APPLY (to every page made so far, lParam TRUE for OK): PSNRET_INVALID
//   shows that page again and keeps the sheet open, PSNRET_INVALID_NOCHANGEPAGE
//   keeps the sheet on the current page;
// - PSN_RESET on Cancel; PSN_QUERYCANCEL: TRUE refuses the Cancel;
// - PSN_WIZBACK, PSN_WIZNEXT: -1 stays; PSN_WIZFINISH: TRUE stays.
#pragma once

#include "platform/windows/dialogs.h"

struct PROPSHEETPAGEW;
struct PropSheetPage;
using HPROPSHEETPAGE = PropSheetPage*;

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  const DialogTemplate* pResource;  // the page's template, a value as with dialogs
  const WCHAR* pszTitle;            // with PSP_USETITLE, else the template's caption
  DLGPROC pfnDlgProc;
  LPARAM lParam;
};

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  const WCHAR* pszCaption;
  UINT nPages;
  UINT nStartPage;
  const PROPSHEETPAGEW* ppsp;  // with PSH_PROPSHEETPAGE
  const HPROPSHEETPAGE* phpage;  // without it
};

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};

inline constexpr DWORD PSP_USETITLE = 0x8;
// The caption followed by " Properties"; see SheetCaption.
inline constexpr DWORD PSH_PROPTITLE = 0x1;
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x8;
inline constexpr DWORD PSH_WIZARD = 0x20;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x80;

inline constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
inline constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
inline constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
inline constexpr UINT PSN_RESET = static_cast<UINT>(-203);
inline constexpr UINT PSN_WIZBACK = static_cast<UINT>(-206);
inline constexpr UINT PSN_WIZNEXT = static_cast<UINT>(-207);
inline constexpr UINT PSN_WIZFINISH = static_cast<UINT>(-208);
inline constexpr UINT PSN_QUERYCANCEL = static_cast<UINT>(-209);
inline constexpr LONG_PTR PSNRET_NOERROR = 0;
inline constexpr LONG_PTR PSNRET_INVALID = 1;
inline constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;

inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;
inline constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;
inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
inline constexpr LPARAM PSWIZB_BACK = 0x1;
inline constexpr LPARAM PSWIZB_NEXT = 0x2;
inline constexpr LPARAM PSWIZB_FINISH = 0x4;
inline constexpr LPARAM PSWIZB_DISABLEDFINISH = 0x8;
inline constexpr WPARAM PSBTN_BACK = 0;
inline constexpr WPARAM PSBTN_NEXT = 1;
inline constexpr WPARAM PSBTN_FINISH = 2;
inline constexpr WPARAM PSBTN_OK = 3;
inline constexpr WPARAM PSBTN_APPLYNOW = 4;
inline constexpr WPARAM PSBTN_CANCEL = 5;

// The sheet's own controls.
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;
inline constexpr int kSheetTabId = 0x3020;

inline void PropSheet_SetWizButtons(HWND sheet, LPARAM flags) { PostMessageW(sheet, PSM_SETWIZBUTTONS, 0, flags); }
inline void PropSheet_Changed(HWND sheet, HWND page) {
  SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Runs the sheet modally: 1 after OK or Finish, 0 after Cancel, -1 when it
// cannot be made. The pages given by handle belong to the sheet from then on.
INT_PTR PropertySheetW(const PROPSHEETHEADERW* header);

namespace zk::windows {
// The title a sheet shows: with PSH_PROPTITLE "<caption> Properties"; a
// property sheet without a caption (none, empty, or a string id, which the
// model does not look up) shows "Properties"; a wizard its caption as given.
std::u16string SheetCaption(const PROPSHEETHEADERW& header);
}  // namespace zk::windows
