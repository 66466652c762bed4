// Change notifications of the spooler: a printer's or the local server's
// changes, waited on like an event and fetched with their notify data.
// Changes are raised by the spooler calls that make them in this process
// (see printer_changes.h). A notification keeps a bounded queue of data;
// when it overflows the queue is dropped and the next fetch carries
// PRINTER_NOTIFY_INFO_DISCARDED, after which the caller asks for a refresh.
#pragma once

#include "platform/spooler/spooler_types.h"

#include <cstddef>

inline constexpr DWORD PRINTER_CHANGE_ADD_PRINTER = 0x00000001;
inline constexpr DWORD PRINTER_CHANGE_SET_PRINTER = 0x00000002;
inline constexpr DWORD PRINTER_CHANGE_DELETE_PRINTER = 0x00000004;
inline constexpr DWORD PRINTER_CHANGE_FAILED_CONNECTION_PRINTER = 0x00000008;
inline constexpr DWORD PRINTER_CHANGE_PRINTER = 0x000000FF;
inline constexpr DWORD PRINTER_CHANGE_ADD_JOB = 0x00000100;
inline constexpr DWORD PRINTER_CHANGE_SET_JOB = 0x00000200;
inline constexpr DWORD PRINTER_CHANGE_DELETE_JOB = 0x00000400;
inline constexpr DWORD PRINTER_CHANGE_WRITE_JOB = 0x00000800;
inline constexpr DWORD PRINTER_CHANGE_JOB = 0x0000FF00;
inline constexpr DWORD PRINTER_CHANGE_ADD_FORM = 0x00010000;
inline constexpr DWORD PRINTER_CHANGE_SET_FORM = 0x00020000;
inline constexpr DWORD PRINTER_CHANGE_DELETE_FORM = 0x00040000;
inline constexpr DWORD PRINTER_CHANGE_ADD_PORT = 0x00100000;
inline constexpr DWORD PRINTER_CHANGE_CONFIGURE_PORT = 0x00200000;
inline constexpr DWORD PRINTER_CHANGE_DELETE_PORT = 0x00400000;
inline constexpr DWORD PRINTER_CHANGE_ADD_PRINT_PROCESSOR = 0x01000000;
inline constexpr DWORD PRINTER_CHANGE_DELETE_PRINT_PROCESSOR = 0x04000000;
inline constexpr DWORD PRINTER_CHANGE_ADD_PRINTER_DRIVER = 0x10000000;
inline constexpr DWORD PRINTER_CHANGE_SET_PRINTER_DRIVER = 0x20000000;
inline constexpr DWORD PRINTER_CHANGE_DELETE_PRINTER_DRIVER = 0x40000000;
inline constexpr DWORD PRINTER_CHANGE_TIMEOUT = 0x80000000;

inline constexpr WORD PRINTER_NOTIFY_TYPE = 0;
inline constexpr WORD JOB_NOTIFY_TYPE = 1;

inline constexpr WORD PRINTER_NOTIFY_FIELD_PRINTER_NAME = 1;
inline constexpr WORD PRINTER_NOTIFY_FIELD_PORT_NAME = 3;
inline constexpr WORD PRINTER_NOTIFY_FIELD_DRIVER_NAME = 4;
inline constexpr WORD PRINTER_NOTIFY_FIELD_DEVMODE = 7;
inline constexpr WORD PRINTER_NOTIFY_FIELD_PRINT_PROCESSOR = 9;
inline constexpr WORD PRINTER_NOTIFY_FIELD_DATATYPE = 11;
inline constexpr WORD PRINTER_NOTIFY_FIELD_ATTRIBUTES = 13;
inline constexpr WORD PRINTER_NOTIFY_FIELD_STATUS = 18;
inline constexpr WORD PRINTER_NOTIFY_FIELD_CJOBS = 20;

inline constexpr WORD JOB_NOTIFY_FIELD_PRINTER_NAME = 0;
inline constexpr WORD JOB_NOTIFY_FIELD_MACHINE_NAME = 1;
inline constexpr WORD JOB_NOTIFY_FIELD_USER_NAME = 3;
inline constexpr WORD JOB_NOTIFY_FIELD_DATATYPE = 5;
inline constexpr WORD JOB_NOTIFY_FIELD_STATUS = 10;
inline constexpr WORD JOB_NOTIFY_FIELD_DOCUMENT = 13;

inline constexpr DWORD PRINTER_NOTIFY_OPTIONS_REFRESH = 0x01;
inline constexpr DWORD PRINTER_NOTIFY_INFO_DISCARDED = 0x01;

struct PRINTER_NOTIFY_OPTIONS_TYPE {
  WORD Type;
  WORD Reserved0;
  DWORD Reserved1;
  DWORD Reserved2;
  DWORD Count;
  WORD* pFields;
};

struct PRINTER_NOTIFY_OPTIONS {
  DWORD Version;  // 2
  DWORD Flags;
  DWORD Count;
  PRINTER_NOTIFY_OPTIONS_TYPE* pTypes;
};

struct PRINTER_NOTIFY_INFO_DATA {
  WORD Type;
  WORD Field;
  DWORD Reserved;
  DWORD Id;
  union {
    DWORD adwData[2];
    struct {
      DWORD cbBuf;
      void* pBuf;
    } Data;
  } NotifyData;
};

// Allocated by the spooler with room for Count entries; freed with
// FreePrinterNotifyInfo.
struct PRINTER_NOTIFY_INFO {
  DWORD Version;
  DWORD Flags;
  DWORD Count;
  PRINTER_NOTIFY_INFO_DATA aData[1];
};

// A waitable handle, INVALID_HANDLE_VALUE on failure (ERROR_INVALID_HANDLE
// for a handle that is no printer or server, ERROR_INVALID_PARAMETER for
// options of another version). Changes of `filter` signal it; the options
// name the fields whose data each change carries.
HANDLE FindFirstPrinterChangeNotification(HANDLE printer, DWORD filter, DWORD options,
                                          const PRINTER_NOTIFY_OPTIONS* notifyOptions);
// Takes what was queued: the changes since the last call in *change, their
// data in *info (null when the notification asked for no fields), and resets
// the handle. With PRINTER_NOTIFY_OPTIONS_REFRESH in `options` the data are
// the current values of every field instead.
BOOL FindNextPrinterChangeNotification(HANDLE change, DWORD* changes, const PRINTER_NOTIFY_OPTIONS* options,
                                       PRINTER_NOTIFY_INFO** info);
BOOL FindClosePrinterChangeNotification(HANDLE change);
BOOL FreePrinterNotifyInfo(PRINTER_NOTIFY_INFO* info);

namespace zk::spooler {

// How many data entries a notification keeps before it drops them.
inline constexpr std::size_t kNotifyQueueLimit = 256;

}  // namespace zk::spooler
