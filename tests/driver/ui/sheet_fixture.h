// The user-interface library loaded by name, a printer whose stored settings
// a test chooses, and the document or printer sheet opened on a thread of
// its own while the test acts as the user.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "driver/settings/devmode_codec.h"
#include "driver/ui/ui_exports.h"
#include "platform/loader/loader.h"
#include "platform/text/utf.h"
#include "platform/win32/last_error.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "product/product_build.h"
#include "tests/driver/settings/spooler_fixture.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/support/modal_task.h"

namespace zk::ui::test {

namespace driver = windows::driver;
using settings::test::kCardPrinter;

inline constexpr std::size_t kDevmodeBytes = settings::kPrivateDevmodeSize;
inline constexpr std::uint8_t kUntouched = 0xEE;

// Tabs of the document sheet.
inline constexpr int kSetupTab = 0;
inline constexpr int kPrintTab = 1;
inline constexpr int kEncodeTab = 2;
inline constexpr int kLaminateTab = 3;
inline constexpr int kVersionTab = 4;

class SheetTest : public settings::test::SpoolerSettingsTest {
 protected:
  void SetUp() override {
    helpCallsBefore_ = windows::RecordedHelpCalls().size();
    const std::u16string name = std::u16string(product::CurrentBuild().files.driverUi) + u".DLL";
    module_ = LoadLibraryW(name.c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    documentProperties_ =
        reinterpret_cast<DrvDocumentPropertiesFn>(GetProcAddress(module_, "DrvDocumentProperties"));
    advanced_ = reinterpret_cast<DrvAdvancedDocumentPropertiesFn>(
        GetProcAddress(module_, "DrvAdvancedDocumentProperties"));
    printerProperties_ = reinterpret_cast<DrvPrinterPropertiesFn>(GetProcAddress(module_, "PrinterProperties"));
    ASSERT_TRUE(documentProperties_ && advanced_ && printerProperties_);
  }
  void TearDown() override {
    answer_ = zk::test::ModalTask<LONG>();  // a sheet a failed test left open is cancelled first
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The printer, its stored settings the defaults as `edit` changes them.
  void AddPrinter(const std::function<void(settings::PrivateDevmode&)>& edit = {},
                  ACCESS_MASK access = PRINTER_ACCESS_USE) {
    auto record = settings::test::DefaultRecord(kCardPrinter);
    record->devmode.signature = settings::kDevmodeSignature;
    if (edit) edit(record->devmode);
    const auto stored = settings::test::StoredPrinter::From(*record);
    AddCardPrinter(stored.devmode, stored.value);
    printer_ = Open(kCardPrinter, access);
  }

  // Stores other settings for the printer, the defaults as `edit` changes them.
  static void StoreSettings(const std::function<void(settings::PrivateDevmode&)>& edit) {
    auto record = settings::test::DefaultRecord(kCardPrinter);
    record->devmode.signature = settings::kDevmodeSignature;
    edit(record->devmode);
    const auto stored = settings::test::StoredPrinter::From(*record);
    ASSERT_EQ(spooler::SetPrinterDevmode(kCardPrinter, std::span<const std::uint8_t>(*stored.devmode)), ERROR_SUCCESS);
  }

  // Opens the document sheet with `mode`; the sheet as the user sees it.
  HWND OpenDocumentSheet(DWORD mode = DM_PROMPT | DM_COPY) {
    output_.assign(kDevmodeBytes + 16, kUntouched);
    answer_ = zk::test::ModalTask<LONG>([this, mode] {
      std::u16string name(kCardPrinter);
      return documentProperties_(nullptr, printer_, name.data(), reinterpret_cast<DEVMODEW*>(output_.data()), nullptr,
                                 mode);
    });
    return AwaitSheet();
  }

  HWND OpenPrinterSheet() {
    answer_ = zk::test::ModalTask<LONG>([this] { return static_cast<LONG>(printerProperties_(nullptr, printer_)); });
    return AwaitSheet();
  }

  static HWND AwaitSheet() {
    const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
    EXPECT_EQ(open.size(), 1u);
    return open.empty() ? nullptr : open.front().handle;
  }

  // The page of tab `index`, shown.
  static HWND ShowPage(HWND sheet, int index) {
    EXPECT_TRUE(driver::Select(sheet, kSheetTabId, index));
    return driver::ShownPage(sheet);
  }

  static driver::ControlView Control(HWND page, int id) {
    const auto view = driver::ViewOf(page);
    const driver::ControlView* control = view ? view->Control(id) : nullptr;
    EXPECT_NE(control, nullptr) << id;
    return control != nullptr ? *control : driver::ControlView{};
  }
  static bool Enabled(HWND page, int id) { return Control(page, id).enabled; }
  static bool Checked(HWND page, int id) { return Control(page, id).state.checked; }

  // The one open dialog with `caption` the user can reach, once it is there.
  static HWND AwaitDialog(std::u16string_view caption) {
    const auto found = zk::test::AwaitDialogs([&] {
      std::vector<driver::DialogView> hits;
      for (auto& d : driver::OpenDialogs()) {
        if (d.caption == caption && d.enabled) hits.push_back(std::move(d));
      }
      return hits;
    });
    EXPECT_EQ(found.size(), 1u) << text::Narrow(std::u16string(caption));
    return found.empty() ? nullptr : found.front().handle;
  }

  // Presses a button of the Print page; the sub-dialog it opens.
  static HWND OpenFromPrintPage(HWND sheet, int button, std::u16string_view caption) {
    const HWND print = ShowPage(sheet, kPrintTab);
    if (!driver::Press(print, button)) {
      ADD_FAILURE() << "button " << button << " cannot be pressed";
      return nullptr;
    }
    return AwaitDialog(caption);
  }

  // Ends a sub-dialog with OK or Cancel, once its page is back at work.
  static void EndSubDialog(HWND dialog, int button) {
    const HWND owner = GetParent(dialog);
    EXPECT_TRUE(driver::Press(dialog, button));
    EXPECT_TRUE(windows::AwaitIdle(owner != nullptr ? owner : dialog));
  }

  // Ends the sheet with OK or Cancel; the export's answer.
  LONG Close(HWND sheet, int button) {
    EXPECT_TRUE(driver::Press(sheet, button));
    return answer_.get();
  }

  // The help calls of this test: the record is the whole process's, and an
  // earlier test's calls stay in it.
  std::vector<windows::HelpCall> HelpCalls() const {
    auto calls = windows::RecordedHelpCalls();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(helpCallsBefore_));
    return calls;
  }

  // The device mode the sheet wrote, decoded.
  std::unique_ptr<settings::PrivateDevmode> Output() const {
    auto dm = std::make_unique<settings::PrivateDevmode>();
    settings::DecodePrivateDevmode(std::span<const std::uint8_t, kDevmodeBytes>(output_.data(), kDevmodeBytes), *dm);
    return dm;
  }
  bool OutputUntouched() const {
    return std::all_of(output_.begin(), output_.end(), [](std::uint8_t b) { return b == kUntouched; });
  }

  HMODULE module_ = nullptr;
  HANDLE printer_ = nullptr;
  DrvDocumentPropertiesFn documentProperties_ = nullptr;
  DrvAdvancedDocumentPropertiesFn advanced_ = nullptr;
  DrvPrinterPropertiesFn printerProperties_ = nullptr;
  std::vector<std::uint8_t> output_;
  zk::test::ModalTask<LONG> answer_;  // the export, shown on a thread of its own
  std::size_t helpCallsBefore_ = 0;
};

}  // namespace zk::ui::test
