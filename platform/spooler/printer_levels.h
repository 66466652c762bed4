// The information levels beyond those of spooler.h: printer levels 1, 3 and
// 6 to 9, job level 2, the printer list, and printer data under any key of
// the printer.
#pragma once

#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler_types.h"

#include <string_view>
#include <vector>

inline constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
inline constexpr DWORD PRINTER_ENUM_EXPAND = 0x00004000;
inline constexpr DWORD PRINTER_ENUM_CONTAINER = 0x00008000;
inline constexpr DWORD PRINTER_ENUM_ICON8 = 0x00800000;

struct PRINTER_INFO_1W {
  DWORD Flags;
  WCHAR* pDescription;
  WCHAR* pName;
  WCHAR* pComment;
};

struct PRINTER_INFO_3 {
  void* pSecurityDescriptor;
};

struct PRINTER_INFO_6 {
  DWORD dwStatus;
};

struct PRINTER_INFO_7W {
  WCHAR* pszObjectGUID;
  DWORD dwAction;
};

struct PRINTER_INFO_8W {
  DEVMODEW* pDevMode;
};

struct PRINTER_INFO_9W {
  DEVMODEW* pDevMode;
};

inline constexpr DWORD DSPRINT_UNPUBLISH = 0x00000004;

struct JOB_INFO_2W {
  DWORD JobId;
  WCHAR* pPrinterName;
  WCHAR* pMachineName;
  WCHAR* pUserName;
  WCHAR* pDocument;
  WCHAR* pNotifyName;
  WCHAR* pDatatype;
  WCHAR* pPrintProcessor;
  WCHAR* pParameters;
  WCHAR* pDriverName;
  DEVMODEW* pDevMode;
  WCHAR* pStatus;
  void* pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
};

// Level 2 only (ERROR_INVALID_LEVEL). PRINTER_ENUM_LOCAL lists the
// printers, PRINTER_ENUM_CONNECTIONS the connections to other computers'
// printers; the name must be null or empty. Structures first, texts behind.
BOOL EnumPrintersW(DWORD flags, const WCHAR* name, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed,
                   DWORD* returned);

// Printer data under the key `keyName` of the printer ("PrinterDriverData"
// is the data of GetPrinterDataW). Same results as those calls;
// ERROR_INVALID_PARAMETER for a null or empty key name.
DWORD GetPrinterDataExW(HANDLE printer, const WCHAR* keyName, const WCHAR* valueName, DWORD* type, BYTE* data,
                        DWORD size, DWORD* needed);
DWORD SetPrinterDataExW(HANDLE printer, const WCHAR* keyName, const WCHAR* valueName, DWORD type, const BYTE* data,
                        DWORD size);

namespace zk::spooler {

// A connection to a printer of another computer ("\\HOST\Printer") using
// `driver`, as EnumPrintersW lists it.
DWORD AddPrinterConnection(std::u16string_view name, std::u16string_view driver);

namespace detail {
// GetPrinterW levels 1, 3 and 6 to 9.
BOOL GetPrinterOtherLevel(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed);
BOOL GetJobLevel2(HANDLE printer, DWORD jobId, BYTE* buffer, DWORD bufferSize, DWORD* needed);
}  // namespace detail

}  // namespace zk::spooler

// Directory publishing of printers (PRINTER_INFO_7W::dwAction).
inline constexpr DWORD DSPRINT_PUBLISH = 0x00000001;
inline constexpr DWORD DSPRINT_UPDATE = 0x00000002;
inline constexpr DWORD DSPRINT_REPUBLISH = 0x00000008;

// Level 7 only (ERROR_INVALID_LEVEL): a publishing action, which needs
// PRINTER_ACCESS_ADMINISTER; ERROR_INVALID_PARAMETER for no information or an
// action other than one DSPRINT_* value. The machine has no directory, so the
// action is only noted (PrinterDirectoryActions) and the printer stays
// unpublished.
BOOL SetPrinterW(HANDLE printer, DWORD level, BYTE* info, DWORD command);

namespace zk::spooler {
// The publishing actions this process asked for the printer, oldest first.
std::vector<DWORD> PrinterDirectoryActions(std::u16string_view printer);
}  // namespace zk::spooler
