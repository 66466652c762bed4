// Not yet built: every command answers invalid argument.
#include "printeraccess/usblib/usblib_exports.h"

#include "printeraccess/common/result_code.h"

extern "C" INT ZKCMD_ScanPrinter(INT* /*hostAdapter*/, INT* /*target*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_ScanPrinterNext(INT* /*hostAdapter*/, INT* /*target*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_CheckIfConnected(INT* /*hostAdapter*/, INT* /*target*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_TestUnitReady(INT /*hostAdapter*/, INT /*target*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_RezeroUnit(INT /*hostAdapter*/, INT /*target*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_StandardInquiry(INT /*hostAdapter*/, INT /*target*/, BYTE* /*data*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_ModeSense(INT /*hostAdapter*/, INT /*target*/, INT /*pageControl*/, INT /*pageCode*/, BYTE* /*buffer*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_ModeSelect(INT /*hostAdapter*/, INT /*target*/, INT /*savePages*/, INT /*pageCode*/, const BYTE* /*data*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_LogSense(INT /*hostAdapter*/, INT /*target*/, INT /*logPage*/, BYTE* /*buffer*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_LogSelect(INT /*hostAdapter*/, INT /*target*/, INT /*resetType*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_SendDiagnostic(INT /*hostAdapter*/, INT /*target*/, INT /*type*/, INT /*pattern*/, INT /*count*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_ReadPosition(INT /*hostAdapter*/, INT /*target*/, BYTE* /*position*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_ImageOut(INT /*hostAdapter*/, INT /*target*/, const BYTE* /*data*/, INT /*length*/, INT /*plane*/, INT /*sideFlag*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_DefineLUT(INT /*hostAdapter*/, INT /*target*/, INT /*tableNumber*/, INT /*length*/, const BYTE* /*data*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_Print(INT /*hostAdapter*/, INT /*target*/, INT /*panel*/, INT /*sideFlag*/, INT /*finalFlag*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_SecurityPrint(INT /*hostAdapter*/, INT /*target*/, INT /*panel*/, INT /*sideFlag*/, INT /*finalFlag*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_LoadCard(INT /*hostAdapter*/, INT /*target*/, INT /*position*/, INT /*turnFlag*/, INT /*optionFlag*/, INT /*finalFlag*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_MoveCard(INT /*hostAdapter*/, INT /*target*/, INT /*position*/, INT /*turnFlag*/, INT /*optionFlag*/, INT /*finalFlag*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_RetransferAndEject(INT /*hostAdapter*/, INT /*target*/, INT /*finalFlag*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_RetransferAndTurn(INT /*hostAdapter*/, INT /*target*/, INT /*finalFlag*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_Retransfer(INT /*hostAdapter*/, INT /*target*/, INT /*finalFlag*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_WriteMagData(INT /*hostAdapter*/, INT /*target*/, const char* /*data*/, INT /*length*/, INT /*format*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_ReadMagData(INT /*hostAdapter*/, INT /*target*/, char* /*data*/, INT* /*count*/, INT /*format*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_WriteISO3TrackMagData(INT /*hostAdapter*/, INT /*target*/, INT /*code1*/, const char* /*data1*/, INT /*length1*/, INT /*code2*/, const char* /*data2*/, INT /*length2*/, INT /*code3*/, const char* /*data3*/, INT /*length3*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_ReadISO3TrackMagData(INT /*hostAdapter*/, INT /*target*/, INT /*code1*/, char* /*data1*/, INT* /*count1*/, INT /*code2*/, char* /*data2*/, INT* /*count2*/, INT /*code3*/, char* /*data3*/, INT* /*count3*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_ICControl(INT /*hostAdapter*/, INT /*target*/, INT /*stationFlag*/, INT /*phaseFlag*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_PasswordSet(INT /*hostAdapter*/, INT /*target*/, INT /*type*/, const BYTE* /*value8*/, const BYTE* /*value16*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_GetPrintingStatus(INT /*hostAdapter*/, INT /*target*/, BYTE* /*record*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_SetPrintingStatus(INT /*hostAdapter*/, INT /*target*/, const BYTE* /*record*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_WriteProjectCode(INT /*hostAdapter*/, INT /*target*/, DWORD /*code*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_WriteBuffer(INT /*hostAdapter*/, INT /*target*/, INT /*mode*/, INT /*bufferId*/, const BYTE* /*data*/, INT /*reserved*/, INT /*length*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_ReadBuffer(INT /*hostAdapter*/, INT /*target*/, INT /*mode*/, INT /*bufferId*/, BYTE* /*data*/, INT /*reserved*/, INT /*length*/) { return zk::kLibraryInvalidArgument; }
extern "C" INT ZKCMD_GetPrinterStatus(INT /*hostAdapter*/, INT /*target*/, INT* /*error*/, INT* /*condition*/) { return zk::kLibraryInvalidArgument; }
#if defined(ZK_X86_BUILD) && ZK_X86_BUILD
extern "C" INT ZKCMD_UpdateFirmware(INT, INT, const WCHAR*, INT) { return zk::kLibraryInvalidArgument; }
#else
extern "C" INT ZKCMD_UpdateFirmware(INT, INT, const WCHAR*) { return zk::kLibraryInvalidArgument; }
#endif
