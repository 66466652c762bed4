/*
 * Keeps the state of each open driver property sheet and guards pointers to it. NewContext
 * allocates a context, stamps its self, trailer and size markers, and records it in a locked set
 * of live contexts. A create function then fills the fields from its header, and ReadSettings
 * decodes the settings into `working` with a copy kept in `initial`. FinishContext then builds the
 * page table and the option items. CheckSheetContext accepts a pointer only if it is in the live
 * set and its markers agree. DestroySheetContext removes a context from the set before clearing
 * its markers and freeing it.
 */
#include "driver/ui/sheet_context.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "driver/settings/printer_query.h"
#include "driver/settings/printer_settings.h"
#include "driver/settings/windows_version.h"
#include "driver/ui/page_templates.h"
#include "platform/loader/loader.h"
#include "platform/spooler/printer_levels.h"
#include "platform/spooler/spooler.h"
#include "platform/text/case_fold.h"
#include "platform/sysroot/sysroot.h"

namespace zk::ui {

namespace {

// Null until SetModuleInstance stores the library's handle.
HINSTANCE gInstance = nullptr;

// The contexts alive now: a context pointer handed back by a caller is
// checked against them before anything of it is read.
std::mutex gLiveLock;
std::set<const SheetContext*> gLive;

// The printer's name from its level-1 information, when it has one.
std::u16string NameFromLevel1(HANDLE printer) {
  if (printer == nullptr) return {};
  DWORD needed = 0;
  // A first call with no buffer only asks for the size; a result of zero means the printer has no
  // level-1 data to read.
  GetPrinterW(printer, 1, nullptr, 0, &needed);
  if (needed == 0) return {};
  // The size is rounded up to whole 8-byte words so the buffer is aligned for the structure's
  // pointers: 13 bytes gives 2 words, or 16 bytes.
  std::vector<std::uint64_t> buffer((needed + 7) / 8);
  auto* bytes = reinterpret_cast<BYTE*>(buffer.data());
  if (!GetPrinterW(printer, 1, bytes, needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_1W*>(bytes);
  return info->pName != nullptr ? std::u16string(info->pName) : std::u16string();
}

std::u16string HeaderName(const WCHAR* name, HANDLE printer) {
  // A name is cut to kPathChars-1 characters, leaving room for a terminator in fixed path fields.
  if (name != nullptr) return std::u16string(name).substr(0, settings::kPathChars - 1);
  return NameFromLevel1(printer).substr(0, settings::kPathChars - 1);
}

std::u16string HelpPath() {
  std::array<char16_t, settings::kPathChars> directory{};
  // The result is an empty path when the driver data directory cannot be read.
  if (!settings::GetDriverDataDirectory(directory)) return {};
  std::u16string path(directory.data());
  path += u'\\';
  path += kHelpFileName;
  return path.substr(0, settings::kPathChars - 1);
}

// The settings the sheet edits: false when they cannot be read, so that OK
// never writes a zeroed record.
bool ReadSettings(SheetContext& context, const DEVMODEW* input, DWORD flags) {
  std::vector<std::uint8_t> bytes(settings::kDriverSettingsRecordSize);
  const auto in = settings::CallerDevmodeBytes(input);
  // When the caller supplied a usable devmode, DM_MODIFY is added so that GetDriverSettings works
  // from it.
  if (in) flags |= settings::DM_MODIFY;
  const settings::PrinterName name = std::u16string_view(context.printerName);
  if (settings::GetDriverSettings(std::span<std::uint8_t>(bytes), in, context.printer, name, flags, false) == 0) {
    return false;
  }
  context.working = std::make_unique<settings::DriverSettingsRecord>();
  settings::DecodeDriverSettingsRecord(std::span<const std::uint8_t, settings::kDriverSettingsRecordSize>(bytes),
                                       *context.working);
  // `initial` is a separate copy of the record as first read; the pages edit only `working`.
  context.initial = std::make_unique<settings::DriverSettingsRecord>(*context.working);
  return true;
}

// The Windows 2000 explorer asking for the user's defaults.
bool IsExplorerUserDefault(const DOCUMENTPROPERTYHEADER& header) {
  // All of these must hold: the version code is Windows 2000, build option 3 is 1, the input and
  // output devmodes are the same pointer, cbOut is zero, and the running program is explorer.exe
  // in the Windows directory, compared without regard to case.
  if (settings::CurrentWindowsVersionCode() != settings::kVersionCodeWindows2000) return false;
  if (settings::GetBuildOption(3) != 1) return false;
  if (header.pdmIn == nullptr || header.pdmIn != header.pdmOut || header.cbOut != 0) return false;
  WCHAR program[settings::kPathChars] = {};
  if (GetModuleFileNameW(nullptr, program, settings::kPathChars) == 0) return false;
  const std::u16string explorer = sysroot::WindowsDirectory() + u"\\explorer.exe";
  return text::EqualsNoCase(program, explorer);
}

SheetContext* NewContext() {
  auto* context = new (std::nothrow) SheetContext();
  if (context == nullptr) return nullptr;
  // Both markers point at the context itself; CheckSheetContext rejects it if either changes.
  context->self = context;
  context->trailer = context;
  context->size = sizeof(SheetContext);
  // The context is registered before it is returned, so every created context is in the live set
  // until it is destroyed.
  std::lock_guard guard(gLiveLock);
  gLive.insert(context);
  return context;
}

// Steps common to both sheets once the settings are read.
SheetContext* FinishContext(SheetContext* context) {
  InitPageTable(*context, context->mode);
  // The option tables are sized by the number of dialog-kind pages only.
  int dialogPages = 0;
  for (int i = 0; i < context->pageCount; ++i) {
    if (context->pages[i].kind == kDialogPageKind) ++dialogPages;
  }
  AllocOptionTables(context->builder, dialogPages);
  context->helpPath = HelpPath();
  for (int i = 0; i < context->pageCount; ++i) {
    // The item id is kFirstPagePubId plus the page's index, so the page at index 2 gets
    // kFirstPagePubId + 2. The builder's error is checked after every page, and a failure frees
    // the context and returns null.
    if (context->pages[i].kind == kDialogPageKind) AddPageHeaderItem(context->builder, kFirstPagePubId + i);
    if (!ReportBuildError(context->builder)) {
      DestroySheetContext(context);
      return nullptr;
    }
  }
  // The builder is closed only after items have been added for all pages.
  context->builder.closed = true;
  return context;
}

}  // namespace

HINSTANCE ModuleInstance() { return gInstance; }
void SetModuleInstance(HINSTANCE instance) { gInstance = instance; }

SheetContext* CreateSheetContext(const DOCUMENTPROPERTYHEADER& header) {
  SheetContext* context = NewContext();
  if (context == nullptr) return nullptr;
  context->printer = header.hPrinter;
  context->printerName = HeaderName(header.pszPrinterName, header.hPrinter);
  // DM_ADVANCED takes precedence over DM_USER_DEFAULT; the explorer check runs only when neither
  // flag is set.
  if ((header.fMode & DM_ADVANCED) != 0) {
    context->mode = SheetMode::kDocumentAdvanced;
  } else if ((header.fMode & DM_USER_DEFAULT) != 0) {
    context->mode = SheetMode::kUserDefault;
  } else {
    context->mode = IsExplorerUserDefault(header) ? SheetMode::kUserDefault : SheetMode::kDocument;
  }
  // The user may edit unless the caller passed DM_NOPERMISSION.
  context->permission = (header.fMode & DM_NOPERMISSION) == 0;
  if (!ReadSettings(*context, header.pdmIn, settings::GDS_COPY_RECORD)) {
    DestroySheetContext(context);
    return nullptr;
  }
  return FinishContext(context);
}

SheetContext* CreateSheetContext(const DEVICEPROPERTYHEADER& header) {
  SheetContext* context = NewContext();
  if (context == nullptr) return nullptr;
  context->printer = header.hPrinter;
  context->printerName = HeaderName(header.pszPrinterName, header.hPrinter);
  context->mode = SheetMode::kPrinter;
  context->permission = (header.Flags & DPS_NOPERMISSION) == 0;
  // The printer sheet reads its settings without a caller devmode.
  if (!ReadSettings(*context, nullptr, settings::GDS_COPY_RECORD)) {
    DestroySheetContext(context);
    return nullptr;
  }
  return FinishContext(context);
}

void DestroySheetContext(SheetContext* context) {
  if (context == nullptr) return;
  {
    std::lock_guard guard(gLiveLock);
    gLive.erase(context);
  }
  context->self = nullptr;
  context->trailer = nullptr;
  delete context;
}

bool CheckSheetContext(const SheetContext* context) {
  {
    std::lock_guard guard(gLiveLock);
    // Membership is tested before anything of the pointer is read; the lock is released before its
    // markers are compared.
    if (gLive.count(context) == 0) return false;
  }
  return context->self == context && context->trailer == context &&
         context->size == sizeof(SheetContext) && context->working != nullptr;
}

void InitPageTable(SheetContext& context, SheetMode mode) {
  context.helpFile = kHelpFileName;
  context.pageCount = 0;
  // At most kMaxPages (20) slots are copied and the rest are dropped; an empty list falls back to
  // the first printer-sheet page.
  const auto pages = mode == SheetMode::kPrinter ? PrinterSheetPages() : DocumentSheetPages();
  for (const PageSlot& slot : pages) {
    if (context.pageCount == kMaxPages) break;
    context.pages[context.pageCount++] = slot;
  }
  if (context.pageCount == 0) context.pages[context.pageCount++] = PrinterSheetPages().front();
}

void CommitPage(SheetContext& context) {
  const settings::PrinterName name = std::u16string_view(context.printerName);
  settings::FillPublicDevmode(*context.working, name);
}

void ApplyPages(SheetContext& context) {
  // Nothing is reported unless the first page is a dialog-kind page and the common UI has supplied
  // its callback.
  if (context.pageCount == 0 || context.pages[0].kind != kDialogPageKind || context.callback == nullptr) return;
  context.callback(context.sheet, CPSFUNC_SET_RESULT, context.pageHandles[0], CPSUI_OK);
}

void NotifyPageChanged(HWND page) {
  // At a version code of 102 or below, no PSM_CHANGED is sent at all.
  if (settings::CurrentWindowsVersionCode() <= 102) return;
  // A page passes its own handle with the message, while NotifyDialogChanged passes none.
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void NotifyDialogChanged(HWND dialog) {
  if (settings::CurrentWindowsVersionCode() <= 102) return;
  SendMessageW(GetParent(dialog), PSM_CHANGED, 0, 0);
}

INT_PTR RunModalDialog(HINSTANCE instance, HWND owner, int templateId, DLGPROC procedure, SheetContext& context) {
  const DialogTemplate* dialog = FindTemplate(templateId);
  // An unknown template gives -1, the value DialogBoxIndirectParamW itself returns when it fails.
  if (dialog == nullptr) return -1;
  // The context's address goes to the dialog as its creation parameter.
  return DialogBoxIndirectParamW(instance, dialog, owner, procedure, reinterpret_cast<LPARAM>(&context));
}

// Stored in the dialog's DWLP_USER slot.
void SetDialogData(HWND window, LONG_PTR value) { SetWindowLongPtrW(window, DWLP_USER, value); }
LONG_PTR GetDialogData(HWND window) { return GetWindowLongPtrW(window, DWLP_USER); }

}  // namespace zk::ui
