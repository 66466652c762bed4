// Both builds of the USB library export exactly the system's names.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"

namespace zk {
namespace {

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
    const std::string file = std::string(ZK_USBLIB_DIR) + "/lib" + build + ".so";
    const auto result = test::RunChild("/usr/bin/nm", {"-D", "--defined-only", file});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->exitCode, 0);
    std::set<std::string> names;
    std::istringstream lines(result->output);
    for (std::string address, type, name; lines >> address >> type >> name;) names.insert(name);
    EXPECT_EQ(names, kExports);
  }
}

}  // namespace
}  // namespace zk
