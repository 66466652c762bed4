// The spooler's monitor host: port monitors installed in the sysroot, loaded
// in a process at their first use (by the absolute path they were installed
// with, InitializePrintMonitor2 called with the monitor's own key and the
// registry callbacks), their ports, printers bound to ports, and the Xcv
// channel (OpenPrinterW on ",XcvMonitor NAME" or ",XcvPort NAME", then
// XcvDataW, then ClosePrinter).
//
//   SYSTEM\CurrentControlSet\Control\Print\Monitors\<name>
//     "Driver" (REG_SZ): the Windows path of the monitor's library
//     ...               the monitor's own values and keys
#pragma once

#include "platform/spooler/monitor_types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Xcv data exchange on a handle of OpenPrinterW(",XcvMonitor NAME" or
// ",XcvPort NAME"). TRUE once the monitor was asked; *status is its answer.
// FALSE with ERROR_INVALID_HANDLE for a handle that is no Xcv handle,
// ERROR_INVALID_PARAMETER for a null command or status. The spooler answers
// "DeletePort" of a port a printer uses itself, as in use (*status
// ERROR_BUSY), without asking the monitor.
BOOL XcvDataW(HANDLE xcv, const WCHAR* dataName, BYTE* input, DWORD inputSize, BYTE* output, DWORD outputSize,
              DWORD* needed, DWORD* status);

// The ports of every installed monitor, level 1 (names), on the local
// machine (a null or empty server name). The array, then the names behind
// it; ERROR_INSUFFICIENT_BUFFER with *needed when the buffer is short.
BOOL EnumPortsW(const WCHAR* serverName, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed,
                DWORD* returned);

namespace zk::spooler {

inline constexpr std::u16string_view kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
inline constexpr std::u16string_view kMonitorDriverValue = u"Driver";

// The registry callbacks handed to every monitor, over the sysroot's registry.
const MONITORREG& MonitorRegistryCallbacks();

// Installs a monitor: its key and "Driver" value, then loads it in this
// process to check it starts. ERROR_PRINT_MONITOR_ALREADY_INSTALLED,
// ERROR_INVALID_PARAMETER for an empty name or one holding '\' or a path
// that is not absolute, the loader's error for a library that cannot be
// loaded, the monitor's error (or ERROR_DLL_INIT_FAILED) when it refuses
// to start; the key is removed again on failure. A key that names no
// library (left behind) is taken over, and keeps its other values.
DWORD AddMonitor(std::u16string_view name, std::u16string_view libraryPath);
// The monitors whose keys name their library.
std::vector<std::u16string> ListMonitors();

struct PortEntry {
  std::u16string name;
  std::u16string monitor;
  std::u16string description;
  DWORD portType = 0;
  friend bool operator==(const PortEntry&, const PortEntry&) = default;
};
// Every installed monitor's ports (EnumPorts level 2), monitor by monitor.
// None with the last error set when a monitor cannot be loaded or enumerated.
std::optional<std::vector<PortEntry>> ListPorts();

// Binds the printer to a port of an installed monitor. ERROR_INVALID_PRINTER_NAME,
// ERROR_UNKNOWN_PORT.
DWORD SetPrinterPort(std::u16string_view printer, std::u16string_view port);

// Who the calling user is: an administrator (the default) may ask for
// administer access on an Xcv handle, anyone else is refused it.
void SetCallerIsAdministrator(bool administrator);
bool CallerIsAdministrator();

// Despooling. When a job whose printer's port belongs to an installed
// monitor is spooled, a job thread of this process waits for the job's turn
// at the port: one job at a time per port, in job id order across every
// process of the sysroot and every printer bound to the port (status 0 while
// it waits; deletable). A waiting job whose process ended is put in error by
// the next job thread that wants the port, as is a job whose process ended
// while it printed. Then the thread opens the port and feeds the spool file
// through StartDocPort, WritePort (chunkSize bytes at a time), EndDocPort and
// ClosePort (JOB_STATUS_PRINTING meanwhile). A failed WritePort or a job
// deleted meanwhile stops the writes; EndDocPort still runs. A job its
// monitor reported sent (SetJobW JOB_CONTROL_SENT_TO_PRINTER) then leaves the
// queue as printed, or stays as printed (JOB_STATUS_PRINTED) when its printer
// keeps printed jobs; a deleted job stays deleted, whatever comes after. A
// job the port refuses at StartDocPort, whose spool file cannot be read, or
// that its port ended without reporting it sent, stays queued in error
// (JOB_STATUS_ERROR) until SetJobW restarts or deletes it; the port is closed
// and free for the next job. GetJobW tells a job's fate after it left the
// queue (JOB_STATUS_PRINTED or JOB_STATUS_DELETED).
inline constexpr DWORD kDespoolChunkSize = 4096;
struct DespoolOptions {
  DWORD chunkSize = kDespoolChunkSize;
  // Called on the job thread before each WritePort with the job id and the
  // offset of the chunk, so a test can act at a chosen point of the job.
  std::function<void(DWORD jobId, std::uint64_t offset)> beforeWrite;
  // Called on the job thread each time the job is about to wait for its
  // turn at the port.
  std::function<void(DWORD jobId)> beforeQueueWait;
  // Called on the job thread while the job is being put in error, between
  // the read of its record and the write, with the job locked.
  std::function<void(DWORD jobId)> whileMarkingError;
};
void SetDespoolOptions(const DespoolOptions& options);
// Waits for every job thread of this process to end.
void WaitForDespool();
// Whether a job thread of this process still has the job (waits for its
// turn, or prints it): while none has, nothing of this process changes it.
bool Despools(DWORD jobId);

}  // namespace zk::spooler
