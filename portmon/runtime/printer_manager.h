// COUPM_PrinterManager: the local printers that use one of a list of
// drivers, each with a persistent id, watched for changes on one thread that
// tells registered watch clients; and the four client requests of the
// manager service.
#pragma once

#include "portmon/runtime/printer_wrappers.h"

#include <memory>

// Event flags passed to watch clients.
inline constexpr DWORD RTOU_PM_NOTIFY_PRINTER_ADD = 0x1;
inline constexpr DWORD RTOU_PM_NOTIFY_PRINTER_DELETE = 0x2;
inline constexpr DWORD RTOU_PM_NOTIFY_PRINTER_RENAME = 0x4;
inline constexpr DWORD RTOU_PM_NOTIFY_PRINTER_STATUS_CHANGE = 0x8;
inline constexpr DWORD RTOU_PM_NOTIFY_JOB_CREATE = 0x100;
inline constexpr DWORD RTOU_PM_NOTIFY_JOB_STATUS_CHANGE = 0x200;
inline constexpr DWORD RTOU_PM_NOTIFY_JOB_DELETE = 0x400;
inline constexpr DWORD OU_PM_EVENT_SHUTDOWN = 0x1000000;

// The registry value of the product key that holds the next printer id.
inline constexpr const WCHAR* kCouNextPrinterIdValue = u"NextPrinterID";

using CouPMWatchCallback = void (*)(const WCHAR* firstName, const WCHAR* secondName, DWORD printerId, DWORD jobId,
                                    DWORD flags, void* userData);

struct OU_PRINTER_MANAGER_RECORD;

class ZK_RT_EXPORT COUPM_PrinterManager {
 public:
  // Driver names separated by "|"; null keys take the build's defaults.
  COUPM_PrinterManager(const WCHAR* driverNames, const WCHAR* productKey, const WCHAR* dataKey);
  ~COUPM_PrinterManager();
  COUPM_PrinterManager(const COUPM_PrinterManager&) = delete;
  COUPM_PrinterManager& operator=(const COUPM_PrinterManager&) = delete;

  void RegisterWatchClient(const WCHAR* firstName, const WCHAR* secondName, DWORD mask);
  void UnregisterWatchClient(const WCHAR* firstName, const WCHAR* secondName);
  // Watching may start again after EndWatching.
  BOOL StartWatching(CouPMWatchCallback callback, void* userData);
  BOOL EndWatching();
  DWORD GetPrinterId(const WCHAR* printerName);
  BOOL GetPrinterName(DWORD id, WCHAR* out, DWORD capacity);
  BOOL ProcessClientMsg(void* request, DWORD requestLength, void* reply, DWORD replyCapacity, DWORD* replyLength);

  // The number of printers watched (for tests and diagnostics).
  DWORD WatchedPrinterCount();

 private:
  std::unique_ptr<OU_PRINTER_MANAGER_RECORD> record_;
};
