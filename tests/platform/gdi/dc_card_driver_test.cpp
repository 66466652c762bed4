// End to end: a DC on a printer whose driver is the graphics driver
// (TKW10GD, installed into the test's sysroot), a card drawn with text, and
// the job's spool file the driver wrote through the DC's printer handle.
#include "spoolstream/spool_reader.h"
#include "platform/gdi/dc.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_admin.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/support/printer_setup.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zk::gdi::test {
namespace {

// The same name registers the printer and opens the DC on it.
constexpr char16_t kPrinter[] = u"ZK Card Printer";

class CardDriverTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    // HostPath returns no value when the sysroot driver directory has no host folder, and SetUp
    // stops there.
    const auto folder = sysroot::HostPath(sysroot::DriverDirectory());
    ASSERT_TRUE(folder.has_value());
    // The driver library has to sit in the driver directory before the driver record names it.
    // CreateDCW loads the driver from there.
    std::filesystem::copy_file(sysroot::LibraryDirectory() / "libTKW10GD.so",
                               *folder / "libTKW10GD.so");
    spooler::DriverSetup driver;
    driver.name = u"ZK-710 Card Printer Driver";
    driver.driverFile = u"TKW10GD.DLL";
    // The driver is added under its DLL name first, so the printer added next can refer to it by
    // name.
    ASSERT_EQ(spooler::AddPrinterDriver(driver), ERROR_SUCCESS);
    spooler::PrinterSetup printer;
    printer.name = kPrinter;
    printer.driver = driver.name;
    printer.port = u"ZK-710N Port1";
    ASSERT_EQ(zk::test::AddPrinterAndDriver(printer), ERROR_SUCCESS);
  }

  static std::vector<std::uint8_t> SpoolFile(DWORD job) {
    const auto path = spooler::JobSpoolFile(job);
    // A job with no spool file yields an empty stream, so the reader check below fails instead of
    // the test crashing.
    if (!path) return {};
    std::ifstream in(*path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(CardDriverTest, ACardWithTextBecomesAJobThatStartsWithTheJobHeader) {
  const HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  // The standard card, in either orientation.
  EXPECT_EQ(std::minmax(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)),
            std::minmax(664, 1036));
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  const DOCINFOW doc{sizeof(DOCINFOW), u"Member card", nullptr, nullptr, 0};
  const INT job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0) << GetLastError();
  ASSERT_GT(StartPage(dc), 0);
  // A negative height asks for a character height of 60 units.
  const HFONT font = CreateFontW(-60, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  SelectObject(dc, font);
  ASSERT_TRUE(TextOutW(dc, 40, 40, u"ZK-710", 6));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  DeleteObject(font);

  std::vector<spool::SpoolRecordType> types;
  // The value StartDocW returned is the spooler's job id, which names the spool file.
  const auto stream = SpoolFile(static_cast<DWORD>(job));
  const auto error = spool::ReadSpoolStream(
      stream, [&](const spool::SpoolRecordView& r) { types.push_back(r.header.type); },
      spool::FirstRecordRule::kRequireJobHeader);
  // DescribeSpoolError(*error) is only evaluated when the assertion fails, that is, when `error`
  // holds a value.
  ASSERT_FALSE(error.has_value()) << spool::DescribeSpoolError(*error);
  // At least three records are needed: the job header, at least one record for the card, and the
  // end of job.
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), spool::SpoolRecordType::REC_JOB_HEADER);
  EXPECT_EQ(types.back(), spool::SpoolRecordType::REC_END_OF_JOB);
}

}  // namespace
}  // namespace zk::gdi::test
