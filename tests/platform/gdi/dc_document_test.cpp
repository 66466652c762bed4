// Printer DCs: the driver's device and surface, documents and pages on the
// driver and in the spooler, escapes, reset, abort and deletion.
#include "tests/platform/gdi/dc_fixture.h"
#include "tests/support/printer_setup.h"

#include "platform/spooler/spooler.h"

namespace zk::gdi::test {
namespace {

using ::testing::ElementsAre;

// A device mode as an application hands it over: a public part of `size`
// bytes (its size at offset 68) with no private part.
std::vector<BYTE> Devmode(WORD size) {
  // The bytes are zero-filled, so every field except the size is 0, including the private-part
  // size at offset 70. Offset 68 is where dmSize sits in DEVMODEW.
  std::vector<BYTE> bytes(size);
  std::memcpy(bytes.data() + 68, &size, 2);
  return bytes;
}

const DEVMODEW* AsDevmode(const std::vector<BYTE>& bytes) {
  return reinterpret_cast<const DEVMODEW*>(bytes.data());
}

// GetJobW is called twice: first with no buffer to learn the size, then to fill the caller's
// storage. The returned header's strings, such as pDocument, point into that storage, so they stay
// valid only while `storage` lives.
JOB_INFO_1W Job(DWORD id, std::vector<BYTE>& storage) {
  HANDLE printer = nullptr;
  EXPECT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
  DWORD needed = 0;
  GetJobW(printer, id, 1, nullptr, 0, &needed);
  storage.assign(needed, 0);
  JOB_INFO_1W info{};
  EXPECT_TRUE(GetJobW(printer, id, 1, storage.data(), needed, &needed)) << GetLastError();
  std::memcpy(&info, storage.data(), sizeof info);
  ClosePrinter(printer);
  return info;
}

TEST_F(PrinterDcTest, TheDeviceIsEnabledWithTheDcAndTheSurfaceWithTheFirstDocument) {
  Configure(kAllHooks);
  const auto devmode = Devmode(220);
  const HDC dc = Printer(AsDevmode(devmode));
  ASSERT_NE(dc, nullptr) << GetLastError();
  // Creating the DC enables the driver and the device, but not the surface.
  EXPECT_THAT(Log(),
              ElementsAre("EnableDriver 30101",
                          "EnablePDEV device=Card Printer output=OUT.PRN devmode=220 printer=set",
                          "CompletePDEV hdev=set"));

  // The capabilities are the driver's GDIINFO.
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), static_cast<INT>(DT_RASPRINTER));
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 120);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 80);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
  // The printable 120 x 80 area lies inside the 124 x 86 sheet at offset (2,3), since 2 + 120 <=
  // 124 and 3 + 80 <= 86.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 124);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 86);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 2);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 3);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
  // -1 is what a device deeper than 8 bits per pixel reports.
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
  EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB, 0);

  // Nothing to draw on before the document.
  SetLastError(ERROR_SUCCESS);
  // Drawing needs the surface, which only the first StartDocW enables.
  EXPECT_FALSE(Rectangle(dc, 0, 0, 10, 10));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(StartPage(dc), SP_ERROR);

  const DOCINFOW doc = Doc(u"Card 1");
  const INT job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0) << GetLastError();
  // The document is still open, so deleting the DC has to end it at the driver, as EndDoc flags=1,
  // and tear down the surface, device and driver in that order.
  ASSERT_TRUE(DeleteDC(dc));
  EXPECT_THAT(Calls({"EnableSurface", "StartDoc", "EndDoc", "DisableSurface", "DisablePDEV",
                     "DisableDriver"}),
              ElementsAre("EnableSurface", "StartDoc doc=Card 1 job=" + std::to_string(job),
                          "EndDoc flags=1", "DisableSurface", "DisablePDEV", "DisableDriver"));
  // The handle is gone after the first DeleteDC, so a second call fails with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(PrinterDcTest, DocumentAndPagesReachTheDriverAndTheJobInOrder) {
  // With page writing on, the driver writes "<S n>" at StartPage, "<P n>" at SendPage and "<E>" at
  // EndDoc into the job.
  Configure(kAllHooks, /*writePages=*/true);
  const HDC dc = Printer();
  ASSERT_NE(dc, nullptr) << GetLastError();
  const DOCINFOW doc = Doc(u"Member card");
  const INT job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
  }
  // A third page left open is sent by EndDoc.
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_THAT(
      Calls({"StartDoc", "StartPage", "SendPage", "EndDoc"}),
      ElementsAre("StartDoc doc=Member card job=" + std::to_string(job), "StartPage", "SendPage",
                  "StartPage", "SendPage", "StartPage", "SendPage", "EndDoc flags=0"));
  // The spool holds three start/send pairs, including the page EndDoc sent, then the end marker.
  EXPECT_EQ(SpoolBytes(static_cast<DWORD>(job)), "<S 1><P 1><S 2><P 2><S 3><P 3><E>");
  std::vector<BYTE> storage;
  const JOB_INFO_1W info = Job(static_cast<DWORD>(job), storage);
  EXPECT_EQ(std::u16string(info.pDocument), u"Member card");
  // The count includes the page that EndDoc closed.
  EXPECT_EQ(info.TotalPages, 3u);
  EXPECT_EQ(info.Status, 0u);

  // The next document on the same DC is a job of its own.
  const INT second = StartDocW(dc, &doc);
  // Job ids increase, and a document with no pages spools only "<E>".
  EXPECT_GT(second, job);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(SpoolBytes(static_cast<DWORD>(second)), "<E>");
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, AbortingEndsTheDriverDocumentAndDropsTheJob) {
  // Both ways of aborting run. Each pass configures again and opens its own DC.
  for (const bool byDelete : {false, true}) {
    SCOPED_TRACE(byDelete ? "DeleteDC" : "AbortDoc");
    Configure(kAllHooks, /*writePages=*/true);
    const HDC dc = Printer();
    ASSERT_NE(dc, nullptr);
    const DOCINFOW doc = Doc(u"Aborted");
    const INT job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    // The spool file exists while the job is open, which makes its removal below meaningful.
    ASSERT_TRUE(spooler::JobSpoolFile(static_cast<DWORD>(job)).has_value());
    if (byDelete) {
      ASSERT_TRUE(DeleteDC(dc));
    } else {
      ASSERT_GT(AbortDoc(dc), 0);
      // After AbortDoc there is no document left to end.
      EXPECT_EQ(EndDoc(dc), SP_ERROR);
      EXPECT_TRUE(DeleteDC(dc));
    }
    // Both paths end the driver's document with flags=1, unlike the flags=0 of a normal EndDoc.
    EXPECT_EQ(Calls({"EndDoc"}).back(), "EndDoc flags=1");
    EXPECT_FALSE(spooler::JobSpoolFile(static_cast<DWORD>(job)).has_value());
  }
}

TEST_F(PrinterDcTest, ACancelledJobShowsAtTheEndOfThePage) {
  Configure(kAllHooks, /*writePages=*/true);
  spooler::JobFaults faults;
  // The job is cancelled once 3 bytes have been written. The driver's five-byte "<S 1>" at
  // StartPage crosses that limit, yet StartPage itself still succeeds.
  faults.cancelAfterBytes = 3;
  spooler::SetJobFaults(kPrinter, faults);
  const HDC dc = Printer();
  ASSERT_NE(dc, nullptr);
  const DOCINFOW doc = Doc(u"Cancelled");
  const INT job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);  // the driver's write of "<S 1>" is cut to 3 bytes
  // The cancel is only reported at EndPage, and EndDoc reports it again. The job's spool file is
  // then gone.
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_FALSE(spooler::JobSpoolFile(static_cast<DWORD>(job)).has_value());
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, ResetMovesTheDocumentToANewDevice) {
  Configure(kAllHooks, /*writePages=*/true);
  const HDC dc = Printer();
  ASSERT_NE(dc, nullptr);
  const DOCINFOW doc = Doc(u"Two modes");
  const INT job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  // The 156-byte size gives the new device mode a value the log can tell apart from the first
  // one's.
  const auto landscape = Devmode(156);
  // On success ResetDCW returns the same DC.
  ASSERT_EQ(ResetDCW(dc, AsDevmode(landscape)), dc) << GetLastError();
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_TRUE(Rectangle(dc, 1, 1, 5, 5));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);

  const auto log = Log();
  const auto at = std::ranges::find(
      log, "EnablePDEV device=Card Printer output=OUT.PRN devmode=156 printer=set");
  ASSERT_NE(at, log.end());
  // The new device is enabled and completed before ResetPDEV hands the state over. Only then are
  // the old surface and device disabled, and a new surface enabled before the next StartPage
  // reaches the driver.
  EXPECT_EQ(std::vector<std::string>(at, at + 7),
            (std::vector<std::string>{
                "EnablePDEV device=Card Printer output=OUT.PRN devmode=156 printer=set",
                "CompletePDEV hdev=set", "ResetPDEV same=1", "DisableSurface", "DisablePDEV",
                "EnableSurface", "StartPage"}));
  // The driver carries the document over: one job, no second StartDoc.
  EXPECT_EQ(Calls({"StartDoc"}).size(), 1u);
  // The new device numbers its pages from 1 again, so both pages spool as "<S 1><P 1>" into the
  // one job.
  EXPECT_EQ(SpoolBytes(static_cast<DWORD>(job)), "<S 1><P 1><S 1><P 1><E>");
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, EscapesReachTheDriverWithOrWithoutASurface) {
  Configure(kAllHooks);
  const HDC dc = Printer();
  ASSERT_NE(dc, nullptr);
  const ULONG asked = kZkTestEscape;
  // QUERYESCSUPPORT takes the escape code to test as 4 input bytes and returns 1 when the driver
  // supports it.
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof asked, reinterpret_cast<const char*>(&asked), 0,
                      nullptr),
            1);
  char out[4] = {};
  // The test escape writes its input reversed into the output buffer and returns the number of
  // bytes.
  EXPECT_EQ(ExtEscape(dc, kZkTestEscape, 3, "abc", sizeof out, out), 3);
  EXPECT_EQ(std::string(out, 3), "cba");
  const DOCINFOW doc = Doc(u"Data");
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(ExtEscape(dc, kZkTestEscape, 2, "xy", sizeof out, out), 2);
  EXPECT_EQ(std::string(out, 2), "yx");
  // Escapes reach the driver both before the document, when there is no surface, and during a
  // page.
  EXPECT_THAT(Calls({"Escape"}),
              ElementsAre("Escape 8 in=4 out=0 device=set", "Escape 5a4b in=3 out=4 device=set",
                          "Escape 5a4b in=2 out=4 device=set"));
  // A negative input size is rejected with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(ExtEscape(dc, kZkTestEscape, -1, "xy", sizeof out, out), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A memory DC has no driver to ask.
  const HDC memory = CreateCompatibleDC(dc);
  // With no driver behind it, the memory DC answers 0.
  EXPECT_EQ(ExtEscape(memory, kZkTestEscape, 2, "xy", sizeof out, out), 0);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, ADcNeedsThePrinterAndItsDriver) {
  SetLastError(ERROR_SUCCESS);
  // An unknown printer name fails with ERROR_INVALID_PRINTER_NAME before any driver is looked up.
  EXPECT_EQ(CreateDCW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);

  spooler::DriverSetup missing;
  missing.name = u"Missing Driver";
  missing.driverFile = u"ZKNOSUCH.DLL";
  // The record names a file that is not in the driver directory, so loading it fails with
  // ERROR_MOD_NOT_FOUND.
  ASSERT_EQ(spooler::AddPrinterDriver(missing), ERROR_SUCCESS);
  spooler::PrinterSetup printer;
  printer.name = u"Broken Printer";
  printer.driver = u"Missing Driver";
  ASSERT_EQ(zk::test::AddPrinterAndDriver(printer), ERROR_SUCCESS);
  EXPECT_EQ(CreateDCW(nullptr, u"Broken Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  // A driver record naming no file, and then no record at all.
  printer.name = u"Driverless Printer";
  printer.driver = u"Not Installed";
  ASSERT_EQ(zk::test::AddPrinterAndDriver(printer), ERROR_SUCCESS);
  EXPECT_EQ(CreateDCW(nullptr, u"Driverless Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
  // The last error is cleared again before the next call, so the same error must be set anew with
  // the record gone.
  ASSERT_EQ(zk::test::RemoveDriverRecord(u"Not Installed"), ERROR_SUCCESS);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CreateDCW(nullptr, u"Driverless Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);

  // A document needs a document first.
  const HDC dc = Printer();
  ASSERT_NE(dc, nullptr);
  // Without StartDocW, both EndDoc and EndPage fail.
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  const DOCINFOW doc = Doc(u"Twice");
  ASSERT_GT(StartDocW(dc, &doc), 0);
  // A second StartDocW while a document is open fails instead of starting another job.
  EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
}  // namespace zk::gdi::test
