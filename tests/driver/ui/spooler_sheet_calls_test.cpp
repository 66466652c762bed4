// The spooler's calls that show a printer's settings, reaching the driver's
// user-interface library through the driver's configuration file, as the
// printers window and applications call them.
#include <algorithm>
#include <filesystem>

#include "driver/ui/page_controls.h"
#include "platform/spooler/driver_ui_calls.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/sysroot/sysroot.h"
#include "platform/windows/window_info.h"
#include "tests/driver/ui/sheet_fixture.h"
#include "tests/support/printer_setup.h"
#include "tools/zkprinters/printers_window.h"

namespace zk::ui::test {
namespace {

constexpr char16_t kInstalledPrinter[] = u"ZK-710";

class SpoolerSheetCallsTest : public SheetTest {
 protected:
  // The driver installed with its user-interface library, and a printer of it.
  void Install(std::optional<std::u16string> configFile) {
    // The driver directory is mapped to a host folder so the library can be copied into it; the
    // assertion stops Install before an empty result is dereferenced.
    const auto folder = sysroot::HostPath(sysroot::DriverDirectory());
    ASSERT_TRUE(folder.has_value());
    // The library is placed in the driver directory before the driver that names it as its
    // configuration file is registered.
    std::filesystem::copy_file(sysroot::LibraryDirectory() / "libTKW10UI.so", *folder / "libTKW10UI.so");
    spooler::DriverSetup driver;
    driver.name = u"ZK-710 Card Printer Driver";
    // An empty optional registers a driver with no configuration file, which is how the last test
    // gets a driver without a user interface.
    driver.configFile = std::move(configFile);
    ASSERT_EQ(spooler::AddPrinterDriver(driver), ERROR_SUCCESS);
    spooler::PrinterSetup printer;
    printer.name = kInstalledPrinter;
    printer.driver = driver.name;
    printer.port = u"ZK-710N Port1";
    ASSERT_EQ(zk::test::AddPrinterAndDriver(printer), ERROR_SUCCESS);
    // Opened with full access; this handle is what every properties call below receives.
    printer_ = Open(kInstalledPrinter, PRINTER_ALL_ACCESS);
  }

  void Ask(DWORD mode) {
    // The buffer holds kDevmodeBytes plus 16 spare bytes, all set to kUntouched, so
    // OutputUntouched can tell whether anything was written at all.
    output_.assign(kDevmodeBytes + 16, kUntouched);
    // DocumentPropertiesW with DM_PROMPT blocks until its sheet closes, so it runs as a modal task
    // while the test finds and drives the sheet; its return value lands in answer_.
    answer_ = zk::test::ModalTask<LONG>([this, mode] {
      // The name is copied into a writable string because the call takes a non-const pointer.
      std::u16string name(kInstalledPrinter);
      return DocumentPropertiesW(nullptr, printer_, name.data(), reinterpret_cast<DEVMODEW*>(output_.data()), nullptr,
                                 mode);
    });
  }
};

TEST_F(SpoolerSheetCallsTest, DocumentPropertiesShowTheDriversSheet) {
  Install(u"TKW10UI.DLL");
  std::u16string name(kInstalledPrinter);
  // With mode 0 and no output record the call only reports the size a whole record needs: 220
  // public bytes plus 23064 private, the same 23284 the library test checks.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0), 23284);

  Ask(DM_PROMPT | DM_COPY);
  const HWND cancelled = AwaitSheet();
  ASSERT_NE(cancelled, nullptr);
  // Cancelling must leave every byte of the output buffer as Ask filled it.
  EXPECT_EQ(Close(cancelled, IDCANCEL), IDCANCEL);
  EXPECT_TRUE(OutputUntouched());

  Ask(DM_PROMPT | DM_COPY);
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND print = ShowPage(sheet, kPrintTab);
  // Index 1 of the front print-mode list, which the saved record holds as mode 2.
  ASSERT_TRUE(driver::Select(print, print::kFront.mode, 1));  // "2. K"
  EXPECT_EQ(Close(sheet, IDOK), IDOK);
  EXPECT_EQ(Output()->front.printMode, 2);

  // The same buffer reset as in Ask, done by hand because AdvancedDocumentPropertiesW takes no
  // mode argument.
  output_.assign(kDevmodeBytes + 16, kUntouched);
  answer_ = zk::test::ModalTask<LONG>([this] {
    std::u16string printerName(kInstalledPrinter);
    return AdvancedDocumentPropertiesW(nullptr, printer_, printerName.data(),
                                       reinterpret_cast<DEVMODEW*>(output_.data()), nullptr);
  });
  const HWND advanced = AwaitSheet();
  ASSERT_NE(advanced, nullptr);
  EXPECT_EQ(Close(advanced, IDOK), IDOK);
  // After OK the advanced sheet writes a whole record, recognised by its signature.
  EXPECT_EQ(Output()->signature, settings::kDevmodeSignature);
}

TEST_F(SpoolerSheetCallsTest, PrinterPropertiesShowThePrinterSheet) {
  Install(u"TKW10UI.DLL");
  // PrinterProperties returns a BOOL; it is widened to LONG to fit the task type used for answer_.
  answer_ = zk::test::ModalTask<LONG>([this] { return static_cast<LONG>(PrinterProperties(nullptr, printer_)); });
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Close(sheet, IDOK), TRUE);
  // Closing the printer sheet with OK leaves a "Private DevMode" data value stored for the
  // printer.
  EXPECT_TRUE(Data(kInstalledPrinter, u"Private DevMode"));
}

TEST_F(SpoolerSheetCallsTest, ADriverWithoutAUserInterfaceShowsNothing) {
  Install(std::nullopt);
  std::u16string name(kInstalledPrinter);
  // With no configuration file both calls fail at once, -1 and FALSE, and no dialog ever opens.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, DM_PROMPT), -1);
  EXPECT_EQ(PrinterProperties(nullptr, printer_), FALSE);
  EXPECT_TRUE(driver::OpenDialogs().empty());
}

// The open dialog captioned other than `besides`, once there is one.
HWND AwaitOther(HWND besides) {
  const auto open = zk::test::AwaitDialogs([&] {
    auto dialogs = driver::OpenDialogs();
    // Compares handles, not captions: every open dialog except `besides` stays a candidate.
    std::erase_if(dialogs, [&](const driver::DialogView& d) { return d.handle == besides; });
    return dialogs;
  });
  // Null when the wait ends with no other dialog; otherwise the first one listed.
  return open.empty() ? nullptr : open.front().handle;
}

// The printers window reaches the same sheets: the printing preferences
// chosen there become the printer's defaults, and the printer sheet opens.
TEST_F(SpoolerSheetCallsTest, ThePrintersWindowsPreferencesBecomeThePrintersDefaults) {
  Install(u"TKW10UI.DLL");
  // The printers window runs modally on its own task; `closed` yields its result once the window
  // is cancelled at the end.
  zk::test::ModalTask closed([] { return printers::ShowPrintersWindow(nullptr); });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  // Exactly one dialog, the printers window itself, must be open before anything is pressed.
  ASSERT_EQ(open.size(), 1u);
  const HWND main = open.front().handle;
  // Waits until the window is idle so selecting row 0 reaches a filled list.
  ASSERT_TRUE(windows::AwaitIdle(main));
  ASSERT_TRUE(driver::Select(main, printers::kPrinterList, 0));

  ASSERT_TRUE(driver::Press(main, printers::kPreferencesButton));
  const HWND preferences = AwaitOther(main);
  ASSERT_NE(preferences, nullptr);
  ASSERT_TRUE(windows::AwaitIdle(preferences));
  const HWND setupPage = driver::ShownPage(preferences);
  // Checked first so the later "3" proves the typed value was kept, not that it was there already.
  EXPECT_NE(driver::ViewOf(setupPage)->Text(setup::kCopies), u"3");
  ASSERT_TRUE(driver::Type(setupPage, setup::kCopies, u"3"));
  ASSERT_TRUE(driver::Press(preferences, IDOK));
  ASSERT_TRUE(windows::AwaitIdle(main));

  // The printer's stored defaults now hold the choice.
  const auto record = spooler::ReadPrinter(kInstalledPrinter);
  // The size check has to come before the fixed-extent span below, which reads kDevmodeBytes bytes
  // of the stored record.
  ASSERT_TRUE(record && record->devmode && record->devmode->size() >= kDevmodeBytes);
  settings::PrivateDevmode stored;
  settings::DecodePrivateDevmode(std::span<const std::uint8_t, kDevmodeBytes>(record->devmode->data(), kDevmodeBytes),
                                 stored);
  EXPECT_EQ(stored.job.copies, 3u);
  // Opened again, the preferences start from them.
  ASSERT_TRUE(driver::Press(main, printers::kPreferencesButton));
  const HWND again = AwaitOther(main);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(windows::AwaitIdle(again));
  EXPECT_EQ(driver::ViewOf(driver::ShownPage(again))->Text(setup::kCopies), u"3");
  ASSERT_TRUE(driver::Press(again, IDCANCEL));
  ASSERT_TRUE(windows::AwaitIdle(main));

  // The properties button opens the printer sheet; cancelling it is enough to show that it opened.
  ASSERT_TRUE(driver::Press(main, printers::kPropertiesButton));
  const HWND properties = AwaitOther(main);
  ASSERT_NE(properties, nullptr);
  ASSERT_TRUE(driver::Press(properties, IDCANCEL));
  ASSERT_TRUE(windows::AwaitIdle(main));
  ASSERT_TRUE(driver::Press(main, IDCANCEL));
  // Cancelling the main window ends its modal task with IDCANCEL.
  EXPECT_EQ(closed.get(), IDCANCEL);
}

}  // namespace
}  // namespace zk::ui::test
