// The spooler's calls that show a printer's settings, reaching the driver's
// user-interface library through the driver's configuration file, as the
// printers window and applications call them.
#include <filesystem>

#include "driver/ui/page_controls.h"
#include "platform/spooler/driver_ui_calls.h"
#include "platform/spooler/printer_admin.h"
#include "platform/sysroot/sysroot.h"
#include "tests/driver/ui/sheet_fixture.h"

namespace zk::ui::test {
namespace {

constexpr char16_t kInstalledPrinter[] = u"ZK-710";

class SpoolerSheetCallsTest : public SheetTest {
 protected:
  // The driver installed with its user-interface library, and a printer of it.
  void Install(std::optional<std::u16string> configFile) {
    const auto folder = sysroot::HostPath(sysroot::DriverDirectory());
    ASSERT_TRUE(folder.has_value());
    std::filesystem::copy_file(sysroot::LibraryDirectory() / "libTKW10UI.so", *folder / "libTKW10UI.so");
    spooler::DriverSetup driver;
    driver.name = u"ZK-710 Card Printer Driver";
    driver.configFile = std::move(configFile);
    ASSERT_EQ(spooler::AddPrinterDriver(driver), ERROR_SUCCESS);
    spooler::PrinterSetup printer;
    printer.name = kInstalledPrinter;
    printer.driver = driver.name;
    printer.port = u"ZK-710N Port1";
    ASSERT_EQ(spooler::AddPrinter(printer), ERROR_SUCCESS);
    printer_ = Open(kInstalledPrinter, PRINTER_ALL_ACCESS);
  }

  void Ask(DWORD mode) {
    output_.assign(kDevmodeBytes + 16, kUntouched);
    answer_ = std::async(std::launch::async, [this, mode] {
      std::u16string name(kInstalledPrinter);
      return DocumentPropertiesW(nullptr, printer_, name.data(), reinterpret_cast<DEVMODEW*>(output_.data()), nullptr,
                                 mode);
    });
  }
};

TEST_F(SpoolerSheetCallsTest, DocumentPropertiesShowTheDriversSheet) {
  Install(u"TKW10UI.DLL");
  std::u16string name(kInstalledPrinter);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0), 23284);

  Ask(DM_PROMPT | DM_COPY);
  const HWND cancelled = AwaitSheet();
  ASSERT_NE(cancelled, nullptr);
  EXPECT_EQ(Close(cancelled, IDCANCEL), IDCANCEL);
  EXPECT_TRUE(OutputUntouched());

  Ask(DM_PROMPT | DM_COPY);
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND print = ShowPage(sheet, kPrintTab);
  ASSERT_TRUE(driver::Select(print, print::kFront.mode, 1));  // "2. K"
  EXPECT_EQ(Close(sheet, IDOK), IDOK);
  EXPECT_EQ(Output()->front.printMode, 2);

  output_.assign(kDevmodeBytes + 16, kUntouched);
  answer_ = std::async(std::launch::async, [this] {
    std::u16string printerName(kInstalledPrinter);
    return AdvancedDocumentPropertiesW(nullptr, printer_, printerName.data(),
                                       reinterpret_cast<DEVMODEW*>(output_.data()), nullptr);
  });
  const HWND advanced = AwaitSheet();
  ASSERT_NE(advanced, nullptr);
  EXPECT_EQ(Close(advanced, IDOK), IDOK);
  EXPECT_EQ(Output()->signature, settings::kDevmodeSignature);
}

TEST_F(SpoolerSheetCallsTest, PrinterPropertiesShowThePrinterSheet) {
  Install(u"TKW10UI.DLL");
  answer_ = std::async(std::launch::async, [this] { return static_cast<LONG>(PrinterProperties(nullptr, printer_)); });
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Close(sheet, IDOK), TRUE);
  EXPECT_TRUE(Data(kInstalledPrinter, u"Private DevMode"));
}

TEST_F(SpoolerSheetCallsTest, ADriverWithoutAUserInterfaceShowsNothing) {
  Install(std::nullopt);
  std::u16string name(kInstalledPrinter);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, DM_PROMPT), -1);
  EXPECT_EQ(PrinterProperties(nullptr, printer_), FALSE);
  EXPECT_TRUE(driver::OpenDialogs().empty());
}

}  // namespace
}  // namespace zk::ui::test
