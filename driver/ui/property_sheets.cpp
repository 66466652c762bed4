// The page providers the common property-sheet user interface calls, the
// older entry points that open it, and the library's entry function.
#include <cstring>
#include <new>

#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "driver/settings/printer_settings.h"
#include "driver/settings/windows_version.h"
#include "driver/ui/page_templates.h"
#include "driver/ui/sheet_context.h"
#include "driver/ui/ui_exports.h"
#include "platform/loader/loader.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::ui {

namespace {

// Provider answers are 1 for a handled reason and -1 for a failure; the exports also return -1
// when an exception escapes.
constexpr LONG kHandled = 1;
constexpr LONG kFailed = -1;
// This size is returned for a size query (mode 0) and stored in cbOut on every call that shows no
// sheet.
constexpr LONG kDevmodeSize = static_cast<LONG>(settings::kPrivateDevmodeSize);
constexpr WORD kDocumentHeaderSize = 48;
constexpr WORD kDeviceHeaderSize = 24;
constexpr DWORD kPageRecordSize = 96;
constexpr WORD kHeaderFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
constexpr ULONG_PTR kSheetIcon = 64062;
constexpr WORD kPrinterSheetTitle = 64717;  // the common user interface's string
// This is the value name of the test write with which PrinterSheet learns whether the caller may
// change the printer.
constexpr char16_t kPermissionValue[] = u"Permission";

settings::PrinterName NameOf(const WCHAR* name) { return settings::PrinterNameArg(name); }

// Answers a document request without a sheet; cbOut is set first on every path. Mode 0 or a
// missing output buffer returns kDevmodeSize. With DM_UPDATE or DM_COPY, the input is merged into
// the output, and a 0 from GetDriverSettings returns 0. Any other mode returns 1 and leaves the
// output untouched.
LONG DocumentPropertiesNoSheet(DOCUMENTPROPERTYHEADER& header) {
  header.cbOut = static_cast<DWORD>(kDevmodeSize);
  if (header.fMode == 0 || header.pdmOut == nullptr) return kDevmodeSize;
  if ((header.fMode & (DM_UPDATE | DM_COPY)) != 0) {
    auto* out = reinterpret_cast<std::uint8_t*>(header.pdmOut);
    // The span covers kPrivateDevmodeSize bytes from pdmOut, so the caller's buffer must be at
    // least that large.
    const DWORD done = settings::GetDriverSettings(std::span<std::uint8_t>(out, settings::kPrivateDevmodeSize),
                                                   settings::CallerDevmodeBytes(header.pdmIn), header.hPrinter,
                                                   NameOf(header.pszPrinterName),
                                                   settings::DM_COPY | settings::DM_MODIFY, false);
    if (done == 0) return 0;
  }
  return kHandled;
}

// Hands the sheet's pages to the common user interface.
LONG AddPages(PROPSHEETUI_INFO& info, SheetContext& context) {
  context.callback = info.pfnComPropSheet;
  context.sheet = info.hComPropSheet;
  // Every slot must become a page. A slot that is not a dialog page, has no template, or cannot be
  // created or added destroys the whole context and fails INIT.
  for (int i = 0; i < context.pageCount; ++i) {
    const PageSlot& slot = context.pages[i];
    LONG_PTR handle = 0;
    const DialogTemplate* dialog = FindTemplate(slot.templateId);
    if (slot.kind == kDialogPageKind && dialog != nullptr) {
      PROPSHEETPAGEW page{};
      page.dwSize = kPageRecordSize;
      // A slot flagged with a foreign template loads its dialog from the slot's own instance
      // instead of this module.
      page.hInstance = (slot.flags & kSlotForeignTemplate) != 0 ? slot.instance : ModuleInstance();
      page.pResource = dialog;
      page.pfnDlgProc = slot.procedure;
      // The page procedure receives the context pointer through the lParam of its page record.
      page.lParam = reinterpret_cast<LPARAM>(&context);
      HPROPSHEETPAGE created = CreatePropertySheetPageW(&page);
      handle = created != nullptr ? info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                         reinterpret_cast<LPARAM>(created), 0)
                                  : 0;
      // A created page the sheet did not accept is still owned here and must be destroyed.
      if (handle == 0 && created != nullptr) DestroyPropertySheetPage(created);
    }
    if (handle == 0) {
      DestroySheetContext(&context);
      return kFailed;
    }
    context.pageHandles[i] = handle;
  }
  // Stored in UserData so that ContextFor finds the context for every later reason.
  info.UserData = reinterpret_cast<ULONG_PTR>(&context);
  info.Result = 0;
  return kHandled;
}

// Recovers the context from UserData and returns null unless CheckSheetContext accepts it.
SheetContext* ContextFor(PROPSHEETUI_INFO& info) {
  auto* context = reinterpret_cast<SheetContext*>(info.UserData);
  return CheckSheetContext(context) ? context : nullptr;
}

// Fills the public part first, then encodes the whole private record into the caller's output,
// which must hold kPrivateDevmodeSize bytes.
void WriteOutput(SheetContext& context, const DOCUMENTPROPERTYHEADER& header) {
  settings::FillPublicDevmode(*context.working, NameOf(header.pszPrinterName));
  auto* out = reinterpret_cast<std::uint8_t*>(header.pdmOut);
  settings::EncodePrivateDevmode(context.working->devmode,
                                 std::span<std::uint8_t, settings::kPrivateDevmodeSize>(out, settings::kPrivateDevmodeSize));
}

// The reasons both page providers answer alike; `setResult` keeps what the
// sheet reported.
template <class Header>
LONG Provide(PROPSHEETUI_INFO& info, LPARAM lParam, Header& header, const WCHAR* title,
             void (*setResult)(SheetContext&, const Header&, LRESULT)) {
  // Only INIT creates a context, from the header; every other reason reuses the one stored at
  // INIT. A missing or rejected context fails any reason.
  SheetContext* context = info.Reason == PROPSHEETUI_REASON_INIT ? CreateSheetContext(header) : ContextFor(info);
  if (!CheckSheetContext(context)) return kFailed;
  switch (info.Reason) {
    case PROPSHEETUI_REASON_INIT:
      return AddPages(info, *context);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* sheetHeader = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      if (sheetHeader == nullptr) return kFailed;
      sheetHeader->Flags = kHeaderFlags;
      sheetHeader->pTitle = title;
      sheetHeader->hInst = ModuleInstance();
      sheetHeader->IconID = kSheetIcon;
      return kHandled;
    }
    case PROPSHEETUI_REASON_DESTROY:
      DestroySheetContext(context);
      // Cleared so that a later reason reads 0 rather than the destroyed context's address.
      info.UserData = 0;
      return kHandled;
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      if (result == nullptr) return kFailed;
      // The result is passed on and also echoed in info.Result.
      setResult(*context, header, result->Result);
      info.Result = static_cast<ULONG_PTR>(result->Result);
      return kHandled;
    }
    default:
      return kFailed;
  }
}

// The document sheet hands its settings to the caller's output only.
void DocumentResult(SheetContext& context, const DOCUMENTPROPERTYHEADER& header, LRESULT result) {
  // Writes only for an OK result with an output buffer and an update or copy mode. A cancelled
  // sheet leaves the caller's output unchanged.
  if (header.pdmOut != nullptr && result == CPSUI_OK && (header.fMode & (DM_UPDATE | DM_COPY)) != 0) {
    WriteOutput(context, header);
  }
}

// The printer sheet stores them as the printer's value and tells everyone.
void DeviceResult(SheetContext& context, const DEVICEPROPERTYHEADER& header, LRESULT result) {
  if (result != CPSUI_OK) return;
  // The header may carry no name (PrinterProperties): the context's name is
  // the printer's own.
  const settings::PrinterName name = std::u16string_view(context.printerName);
  // The public part is filled before the record is stored and the change is broadcast, so both use
  // the finished record.
  settings::FillPublicDevmode(*context.working, name);
  settings::WritePrinterPrivateData(*context.working, header.hPrinter, NameOf(header.pszPrinterName));
  settings::BroadcastDevmodeChange(name);
}

LONG DocumentSheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  // A null info means a direct call: lParam is then the document header, and the request is
  // answered without a sheet.
  if (info == nullptr) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    return header != nullptr ? DocumentPropertiesNoSheet(*header) : kFailed;
  }
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  if (header == nullptr) return kFailed;
  return Provide(*info, lParam, *header, u"", &DocumentResult);
}

LONG DeviceSheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (info == nullptr) return kFailed;
  auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
  if (header == nullptr) return kFailed;
  // The device sheet's title is passed as a string number in place of a pointer; the document
  // sheet's title is empty.
  return Provide(*info, lParam, *header, reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(kPrinterSheetTitle)),
                 &DeviceResult);
}

// The common property-sheet user interface, loaded for the call: its answer,
// -1 when it is missing.
LONG OpenCommonPropertySheet(HWND owner, PFNPROPSHEETUI provider, LPARAM header, DWORD& result) {
  // The library is loaded and freed around each call. A missing library or a missing export both
  // return -1.
  HMODULE library = LoadLibraryW(u"compstui.dll");
  if (library == nullptr) return kFailed;
  const auto entry = reinterpret_cast<CommonPropertySheetUIWFn>(GetProcAddress(library, "CommonPropertySheetUIW"));
  const LONG answer = entry != nullptr ? entry(owner, provider, header, &result) : kFailed;
  FreeLibrary(library);
  return answer;
}

// Mode 0 is a size query. A copy without output, or a modify without input, fails with
// ERROR_INVALID_PARAMETER before anything is read. DM_PROMPT opens the document sheet and returns
// its answer; otherwise no sheet is shown.
LONG DocumentProperties(HWND owner, HANDLE printer, WCHAR* printerName, DEVMODEW* output, DEVMODEW* input,
                        DWORD mode) {
  if (mode == 0) return kDevmodeSize;
  if (((mode & DM_COPY) != 0 && output == nullptr) || ((mode & DM_MODIFY) != 0 && input == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kFailed;
  }
  // The fields, in order, are size, reserved, printer, name, input, output, cbOut (0 here) and
  // mode.
  DOCUMENTPROPERTYHEADER header{kDocumentHeaderSize, 0, printer, printerName, input, output, 0, mode};
  if ((mode & DM_PROMPT) != 0) {
    DWORD result = 0;
    return OpenCommonPropertySheet(owner, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), result);
  }
  return DocumentPropertiesNoSheet(header);
}

BOOL PrinterSheet(HWND owner, HANDLE printer) {
  // The header has no printer name, so DeviceResult takes the name from the context.
  DEVICEPROPERTYHEADER header{kDeviceHeaderSize, 0, printer, nullptr};
  const DWORD one = 1;
  // Whether the user may change the printer: a write he may not make fails.
  if (SetPrinterDataW(printer, kPermissionValue, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) !=
      ERROR_SUCCESS) {
    // A failed test write tells the sheet that the user lacks permission to change the printer.
    header.Flags |= DPS_NOPERMISSION;
  }
  DWORD result = 0;
  OpenCommonPropertySheet(owner, &DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), result);
  // The sheet call's own answer is ignored: the result is TRUE only when the sheet reported a
  // nonzero result.
  return result != 0 ? TRUE : FALSE;
}

}  // namespace

}  // namespace zk::ui

BOOL DllMain(HMODULE module, DWORD reason, void*) {
  // The module handle is kept for the page records and the sheet header.
  if (reason == DLL_PROCESS_ATTACH) zk::ui::SetModuleInstance(reinterpret_cast<HINSTANCE>(module));
  return TRUE;
}

// Each export turns any exception into its failure value.
LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  try {
    return zk::ui::DocumentSheets(info, lParam);
  } catch (...) {  // nothing may leave an export
    return -1;
  }
}

LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  try {
    return zk::ui::DeviceSheets(info, lParam);
  } catch (...) {
    return -1;
  }
}

LONG DrvDocumentProperties(HWND owner, HANDLE printer, WCHAR* printerName, DEVMODEW* output, DEVMODEW* input,
                           DWORD mode) {
  try {
    return zk::ui::DocumentProperties(owner, printer, printerName, output, input, mode);
  } catch (...) {
    return -1;
  }
}

LONG DrvAdvancedDocumentProperties(HWND owner, HANDLE printer, WCHAR* printerName, DEVMODEW* output,
                                   DEVMODEW* input) {
  // Always prompts and copies, so a null output fails with ERROR_INVALID_PARAMETER.
  return DrvDocumentProperties(owner, printer, printerName, output, input, DM_ADVANCED | DM_PROMPT | DM_COPY);
}

BOOL PrinterProperties(HWND owner, HANDLE printer) {
  try {
    return zk::ui::PrinterSheet(owner, printer);
  } catch (...) {
    return FALSE;
  }
}
