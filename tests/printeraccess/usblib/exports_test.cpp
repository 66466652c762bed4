// Both builds of the USB library export exactly the system's names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/exported_names.h"

namespace zk {
namespace {

// Must equal the library's export list exactly: a name added to the library but not here, or
// listed here but gone from it, fails the test.
const std::set<std::string> kExports{
    "ZKCMD_ScanPrinter", "ZKCMD_ScanPrinterNext", "ZKCMD_CheckIfConnected", "ZKCMD_TestUnitReady",
    "ZKCMD_RezeroUnit", "ZKCMD_StandardInquiry", "ZKCMD_ModeSense", "ZKCMD_ModeSelect", "ZKCMD_LogSense",
    "ZKCMD_LogSelect", "ZKCMD_SendDiagnostic", "ZKCMD_ReadPosition", "ZKCMD_ImageOut", "ZKCMD_DefineLUT",
    "ZKCMD_Print", "ZKCMD_SecurityPrint", "ZKCMD_LoadCard", "ZKCMD_MoveCard", "ZKCMD_RetransferAndEject",
    "ZKCMD_RetransferAndTurn", "ZKCMD_Retransfer", "ZKCMD_WriteMagData", "ZKCMD_ReadMagData",
    "ZKCMD_WriteISO3TrackMagData", "ZKCMD_ReadISO3TrackMagData", "ZKCMD_ICControl", "ZKCMD_PasswordSet",
    "ZKCMD_GetPrintingStatus", "ZKCMD_SetPrintingStatus", "ZKCMD_WriteProjectCode", "ZKCMD_WriteBuffer",
    "ZKCMD_ReadBuffer", "ZKCMD_GetPrinterStatus", "ZKCMD_UpdateFirmware", "ZKCMD_GetLogMessageAsFile",
    "ZKCMD_ClearLogMessage"};

TEST(UsbLibraryExports, NmListsExactlyTheExportsInBothBuilds) {
  for (const char* build : {"GMN08CT64", "GMN08CT"}) {
    SCOPED_TRACE(build);
    // Each build is checked as lib<build>.so in ZK_USBLIB_DIR, so both shared objects must be
    // built before this test runs.
    const std::string file = std::string(ZK_USBLIB_DIR) + "/lib" + build + ".so";
    EXPECT_EQ(test::ExportedNames(file), kExports);
  }
}

}  // namespace
}  // namespace zk
