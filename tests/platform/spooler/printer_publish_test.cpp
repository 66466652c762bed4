// SetPrinterW's publishing level: access, action and level checks, and the
// actions the stand-in notes for a printer.
#include "platform/spooler/printer_levels.h"
#include "platform/win32/last_error.h"
#include "spooler_fixture.h"
#include "tests/support/printer_setup.h"

namespace zk::spooler::testing {
namespace {

// Each case calls SetPrinterW once; a refusal must fail with its own error and leave no recorded
// action.
TEST_F(SpoolerTest, PublishingNeedsAdministerAccessAndAKnownAction) {
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card Printer")), ERROR_SUCCESS);
  HANDLE admin = Open(u"Card Printer", PRINTER_ALL_ACCESS);
  // Lowercase name: the open matches without regard to case.
  HANDLE user = Open(u"card printer", PRINTER_ACCESS_USE);
  struct Case {
    const char* what;
    HANDLE printer;
    DWORD level;
    std::optional<DWORD> action;  // none: no information
    DWORD error;                  // 0: done
  };
  const Case cases[] = {
      {"update", admin, 7, DSPRINT_UPDATE, 0},
      {"publish", admin, 7, DSPRINT_PUBLISH, 0},
      {"use access only", user, 7, DSPRINT_UPDATE, ERROR_ACCESS_DENIED},
      {"unknown action", admin, 7, 3, ERROR_INVALID_PARAMETER},
      {"no information", admin, 7, std::nullopt, ERROR_INVALID_PARAMETER},
      {"another level", admin, 2, DSPRINT_UPDATE, ERROR_INVALID_LEVEL},
      {"no printer", nullptr, 7, DSPRINT_UPDATE, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case with no action passes no buffer at all; otherwise the level 7 record carries only the
    // action.
    PRINTER_INFO_7W info{nullptr, c.action.value_or(0)};
    // Cleared first so a stale error from an earlier case cannot pass the check.
    SetLastError(0);
    const BOOL done = SetPrinterW(c.printer, c.level, c.action ? reinterpret_cast<BYTE*>(&info) : nullptr, 0);
    EXPECT_EQ(done, c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  // Only the two accepted calls were recorded, in call order, and the uppercase name still finds
  // them.
  EXPECT_EQ(PrinterDirectoryActions(u"CARD PRINTER"), (std::vector<DWORD>{DSPRINT_UPDATE, DSPRINT_PUBLISH}));
  ClosePrinter(admin);
  ClosePrinter(user);
}

}  // namespace
}  // namespace zk::spooler::testing
