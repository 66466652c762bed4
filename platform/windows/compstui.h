// The common property-sheet user interface through which a printer driver
// shows its settings. The caller hands CommonPropertySheetUIW a page
// provider; the library calls it with PROPSHEETUI_REASON_INIT (the provider
// adds its pages through the callback it is given), then
// PROPSHEETUI_REASON_GET_INFO_HEADER (caption and buttons), shows the pages
// as one property sheet, and ends with PROPSHEETUI_REASON_DESTROY. A page
// reporting a result through CPSFUNC_SET_RESULT reaches the provider at once
// as PROPSHEETUI_REASON_SET_RESULT; the Result the provider then keeps in
// its info is what the caller gets back.
//
// A provider may also add a COMPROPSHEETUI (CPSFUNC_ADD_PCOMPROPSHEETUIW):
// each of its dialog pages becomes a page of the sheet, run by the page's
// procedure, whose WM_INITDIALOG gets a PROPSHEETPAGEW with the record's
// UserData in lParam. A page's template is the model's DialogTemplate given
// as hDlgTemplate (DPF_USE_HDLGTEMPLATE), or template DlgTemplateID of the
// caller's module, which lists its templates through the export
//   extern "C" const DialogTemplate* ZkDialogTemplate(WORD id);
// (null for an id it lacks). The option items are taken but not shown: the
// sheet has no tree view of options. The answer is the handle of the first
// page, 0 when the record or a page's template is missing.
//
// The library is loaded by name, "COMPSTUI.DLL", and called through the
// function type below.
#pragma once

#include "platform/sync/handle.h"
#include "platform/windows/property_sheet.h"


using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};

using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* info, LPARAM lParam);

struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  const WCHAR* pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  ULONG_PTR IconID;
};

struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};

// One option of the tree of options (its fields as the caller fills them).
struct OPTITEM {
  WORD cbSize;
  BYTE Level;
  BYTE DlgPageIdx;
  DWORD Flags;
  ULONG_PTR UserData;
  const WCHAR* pName;
  LONG_PTR Sel;  // or the selection's text
  void* pExtension;  // the check-box or push-button extension
  void* pOptType;
  DWORD HelpIndex;
  BYTE DMPubID;
  BYTE UserItemID;
  WORD wReserved;
  void* pOIExt;
  ULONG_PTR dwReserved[3];
};

struct DLGPAGE {
  WORD cbSize;
  WORD Flags;
  DLGPROC DlgProc;
  const WCHAR* pTabName;  // null: the template's caption
  ULONG_PTR IconID;
  union {
    WORD DlgTemplateID;
    HANDLE hDlgTemplate;  // with DPF_USE_HDLGTEMPLATE: a const DialogTemplate*
  };
};
inline constexpr WORD DPF_USE_HDLGTEMPLATE = 0x0002;

struct COMPROPSHEETUI {
  WORD cbSize;
  WORD Flags;
  HINSTANCE hInstCaller;
  const WCHAR* pCallerName;
  ULONG_PTR UserData;
  const WCHAR* pHelpFile;
  LONG (*pfnCallBack)(void* parameter);
  OPTITEM* pOptItem;
  DLGPAGE* pDlgPage;
  WORD cOptItem;
  WORD cDlgPage;
  ULONG_PTR IconID;
  const WCHAR* pOptItemName;
  WORD CallerVersion;
  WORD OptItemVersion;
  ULONG_PTR dwReserved[4];
};
inline constexpr WORD CPSUIF_UPDATE_PERMISSION = 0x0001;
static_assert(sizeof(OPTITEM) == 88 && sizeof(DLGPAGE) == 40 && sizeof(COMPROPSHEETUI) == 128);

// The export through which a caller's module lists its page templates.
using ZkDialogTemplateProc = const DialogTemplate* (*)(WORD id);

inline constexpr WORD PROPSHEETUI_INFO_VERSION = 0x0100;

inline constexpr WORD PROPSHEETUI_REASON_INIT = 0;
inline constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
inline constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
inline constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;

inline constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0;
inline constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;
inline constexpr UINT CPSFUNC_ADD_PCOMPROPSHEETUIW = 3;
inline constexpr UINT CPSFUNC_GET_PAGECOUNT = 8;
inline constexpr UINT CPSFUNC_SET_RESULT = 9;

inline constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x0002;
inline constexpr WORD PSUIHDRF_PROPTITLE = 0x0004;

inline constexpr LONG CPSUI_CANCEL = 0;
inline constexpr LONG CPSUI_OK = 1;
inline constexpr LONG ERR_CPSUI_GETLASTERROR = -1;
inline constexpr LONG ERR_CPSUI_INVALID_PDATA = -3;

// Answers the sheet's end (CPSUI_OK or CPSUI_CANCEL) or an ERR_CPSUI_ code;
// *result (may be null) gets the provider's Result.
using CommonPropertySheetUIWFn = LONG (*)(HWND owner, PFNPROPSHEETUI provider, LPARAM lParam, DWORD* result);
extern "C" __attribute__((visibility("default"))) LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI provider, LPARAM lParam, DWORD* result);
