// Exports of the USB library (GMN08CT64 and its x86 build GMN08CT): one call
// per printer command, a few combined operations, and the command log.
// Every call but the command log's, the presence test and the status poll
// answers a ResultCode (printeraccess/common/result_code.h). All take the
// printer's host adapter and target first unless stated. Arguments are
// checked before anything is sent; an invalid one answers -0x09000001 and
// leaves every output untouched. Paths are UTF-16 text in both builds.
#pragma once

#include "platform/win32/types.h"

#define ZK_USBLIB_EXPORT extern "C" __attribute__((visibility("default")))

// The printer search: the first printer of this family over every host
// adapter and target 0..6; the one after (*hostAdapter, *target).
ZK_USBLIB_EXPORT INT ZKCMD_ScanPrinter(INT* hostAdapter, INT* target);
ZK_USBLIB_EXPORT INT ZKCMD_ScanPrinterNext(INT* hostAdapter, INT* target);
// 1 when a printer answers at the address (or a card command holds it), 0
// when not; the address is written back unchanged.
ZK_USBLIB_EXPORT INT ZKCMD_CheckIfConnected(INT* hostAdapter, INT* target);

ZK_USBLIB_EXPORT INT ZKCMD_TestUnitReady(INT hostAdapter, INT target);
ZK_USBLIB_EXPORT INT ZKCMD_RezeroUnit(INT hostAdapter, INT target);
// `data` receives the 96 bytes of INQUIRY data.
ZK_USBLIB_EXPORT INT ZKCMD_StandardInquiry(INT hostAdapter, INT target, BYTE* data);
// `buffer` receives the page with its 4-byte header, at the page's length.
ZK_USBLIB_EXPORT INT ZKCMD_ModeSense(INT hostAdapter, INT target, INT pageControl, INT pageCode, BYTE* buffer);
// `data` is the page alone (code, length, values), at the page's length.
ZK_USBLIB_EXPORT INT ZKCMD_ModeSelect(INT hostAdapter, INT target, INT savePages, INT pageCode, const BYTE* data);
ZK_USBLIB_EXPORT INT ZKCMD_LogSense(INT hostAdapter, INT target, INT logPage, BYTE* buffer);
ZK_USBLIB_EXPORT INT ZKCMD_LogSelect(INT hostAdapter, INT target, INT resetType);
ZK_USBLIB_EXPORT INT ZKCMD_SendDiagnostic(INT hostAdapter, INT target, INT type, INT pattern, INT count);
// `position` receives the 8 bytes of card-position data.
ZK_USBLIB_EXPORT INT ZKCMD_ReadPosition(INT hostAdapter, INT target, BYTE* position);
ZK_USBLIB_EXPORT INT ZKCMD_ImageOut(INT hostAdapter, INT target, const BYTE* data, INT length, INT plane,
                                    INT sideFlag);
ZK_USBLIB_EXPORT INT ZKCMD_DefineLUT(INT hostAdapter, INT target, INT tableNumber, INT length, const BYTE* data);

// Medium control.
ZK_USBLIB_EXPORT INT ZKCMD_Print(INT hostAdapter, INT target, INT panel, INT sideFlag, INT finalFlag);
ZK_USBLIB_EXPORT INT ZKCMD_SecurityPrint(INT hostAdapter, INT target, INT panel, INT sideFlag, INT finalFlag);
ZK_USBLIB_EXPORT INT ZKCMD_LoadCard(INT hostAdapter, INT target, INT position, INT turnFlag, INT optionFlag,
                                    INT finalFlag);
ZK_USBLIB_EXPORT INT ZKCMD_MoveCard(INT hostAdapter, INT target, INT position, INT turnFlag, INT optionFlag,
                                    INT finalFlag);
ZK_USBLIB_EXPORT INT ZKCMD_RetransferAndEject(INT hostAdapter, INT target, INT finalFlag);
ZK_USBLIB_EXPORT INT ZKCMD_RetransferAndTurn(INT hostAdapter, INT target, INT finalFlag);
ZK_USBLIB_EXPORT INT ZKCMD_Retransfer(INT hostAdapter, INT target, INT finalFlag);

// Magnetic stripe. `data` of ZKCMD_ReadMagData holds 69 bytes.
ZK_USBLIB_EXPORT INT ZKCMD_WriteMagData(INT hostAdapter, INT target, const char* data, INT length, INT format);
ZK_USBLIB_EXPORT INT ZKCMD_ReadMagData(INT hostAdapter, INT target, char* data, INT* count, INT format);
// Track code 0 leaves a track out; each buffer holds the code's limit.
ZK_USBLIB_EXPORT INT ZKCMD_WriteISO3TrackMagData(INT hostAdapter, INT target, INT code1, const char* data1,
                                                 INT length1, INT code2, const char* data2, INT length2, INT code3,
                                                 const char* data3, INT length3);
ZK_USBLIB_EXPORT INT ZKCMD_ReadISO3TrackMagData(INT hostAdapter, INT target, INT code1, char* data1, INT* count1,
                                                INT code2, char* data2, INT* count2, INT code3, char* data3,
                                                INT* count3);

ZK_USBLIB_EXPORT INT ZKCMD_ICControl(INT hostAdapter, INT target, INT stationFlag, INT phaseFlag);
// `value8` and `value16` hold 8 and 16 bytes.
ZK_USBLIB_EXPORT INT ZKCMD_PasswordSet(INT hostAdapter, INT target, INT type, const BYTE* value8,
                                       const BYTE* value16);
// The 10-byte printing-status record.
ZK_USBLIB_EXPORT INT ZKCMD_GetPrintingStatus(INT hostAdapter, INT target, BYTE* record);
ZK_USBLIB_EXPORT INT ZKCMD_SetPrintingStatus(INT hostAdapter, INT target, const BYTE* record);
ZK_USBLIB_EXPORT INT ZKCMD_WriteProjectCode(INT hostAdapter, INT target, DWORD code);
ZK_USBLIB_EXPORT INT ZKCMD_WriteBuffer(INT hostAdapter, INT target, INT mode, INT bufferId, const BYTE* data,
                                       INT reserved, INT length);
ZK_USBLIB_EXPORT INT ZKCMD_ReadBuffer(INT hostAdapter, INT target, INT mode, INT bufferId, BYTE* data, INT reserved,
                                      INT length);

// The status poll: 1 when the printer answered (its failure or 0 in *error,
// its condition in *condition), 0 when no printer answers. Null outputs are
// skipped.
ZK_USBLIB_EXPORT INT ZKCMD_GetPrinterStatus(INT hostAdapter, INT target, INT* error, INT* condition);

// Sends a firmware file in blocks. The x86 build has a fourth argument,
// reserved, which callers pass as 0.
#if defined(ZK_X86_BUILD) && ZK_X86_BUILD
ZK_USBLIB_EXPORT INT ZKCMD_UpdateFirmware(INT hostAdapter, INT target, const WCHAR* path, INT reserved);
#else
ZK_USBLIB_EXPORT INT ZKCMD_UpdateFirmware(INT hostAdapter, INT target, const WCHAR* path);
#endif

// The number of lines written (the entries of the target's command log); 0
// for an empty log, and then no file is created; -1 for a null path, a file
// that cannot be written or a target outside 0..6.
ZK_USBLIB_EXPORT INT ZKCMD_GetLogMessageAsFile(INT hostAdapter, INT target, const WCHAR* path);
// 0; -1 for a target outside 0..6.
ZK_USBLIB_EXPORT INT ZKCMD_ClearLogMessage(INT hostAdapter, INT target);
