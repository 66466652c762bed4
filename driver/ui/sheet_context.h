// One open property sheet of the driver (document or printer): its pages,
// the printer it edits, whether the user may change anything, and the
// settings record the pages edit until the sheet reports its result.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "driver/settings/devmode_layout.h"
#include "driver/ui/option_items.h"
#include "platform/spooler/driver_ui_types.h"
#include "platform/windows/property_sheet.h"

namespace zk::ui {

enum class SheetMode : int {
  kDocument = 0,
  kDocumentAdvanced = 1,
  kUserDefault = 2,
  kPrinter = 3,
};

inline constexpr int kMaxPages = 20;
inline constexpr int kDialogPageKind = 5;
inline constexpr DWORD kSlotHasHelp = 1;
inline constexpr DWORD kSlotHasIcon = 2;
inline constexpr DWORD kSlotForeignTemplate = 4;
inline constexpr int kPlaceholderTemplate = 0;
inline constexpr char16_t kHelpFileName[] = u"TKW10PD.HLP";

struct PageSlot {
  int kind = 0;
  DLGPROC procedure = nullptr;
  int templateId = 0;
  DWORD flags = 0;
  HINSTANCE instance = nullptr;  // with kSlotForeignTemplate
  int iconId = 0;
};

struct SheetContext {
  const SheetContext* self = nullptr;
  std::size_t size = 0;
  int pageCount = 0;
  std::array<PageSlot, kMaxPages> pages{};
  std::u16string helpFile;
  HANDLE printer = nullptr;
  std::u16string printerName;
  std::u16string helpPath;
  bool permission = true;
  SheetMode mode = SheetMode::kDocument;
  OptionItemBuilder builder;
  std::unique_ptr<settings::DriverSettingsRecord> initial;
  std::unique_ptr<settings::DriverSettingsRecord> working;
  std::array<LONG_PTR, kMaxPages> pageHandles{};
  PFNCOMPROPSHEET callback = nullptr;
  HANDLE sheet = nullptr;
  const SheetContext* trailer = nullptr;

  settings::PrivateDevmode& Devmode() { return working->devmode; }
};

// None when the settings cannot be read or the pages cannot be built.
SheetContext* CreateSheetContext(const DOCUMENTPROPERTYHEADER& header);
SheetContext* CreateSheetContext(const DEVICEPROPERTYHEADER& header);
void DestroySheetContext(SheetContext* context);
bool CheckSheetContext(const SheetContext* context);
void InitPageTable(SheetContext& context, SheetMode mode);

// The public part rebuilt from the working record, for the context's printer.
void CommitPage(SheetContext& context);
// Reports OK to the common user interface through the first page.
void ApplyPages(SheetContext& context);
void NotifyPageChanged(HWND page);
void NotifyDialogChanged(HWND dialog);

// The library's own module handle, kept at load.
HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

INT_PTR RunModalDialog(HINSTANCE instance, HWND owner, int templateId, DLGPROC procedure, SheetContext& context);
void SetDialogData(HWND window, LONG_PTR value);
LONG_PTR GetDialogData(HWND window);

}  // namespace zk::ui
