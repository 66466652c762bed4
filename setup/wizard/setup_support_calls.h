// The setup-support library (QLPSSUPW64.DLL) as the wizard binds it: its 58
// ordinals, the argument shapes of each and the records the engines hand
// it. The wizard's binding and our stand-in of the library both build on
// this header, so it is the one statement of what each call takes and
// answers.
//
// Conventions of every call:
// - Texts are NUL-terminated UTF-16; an absent text is a null pointer.
//   Multi-strings are NUL-separated names ended by an empty name.
// - The result is 1 for success (or "yes" for a question), 0 for failure
//   (or "no"); a failure leaves its Win32 error and a detail for
//   GetLastStatus, per thread.
// - Enumerations (21, 31, 41, 42, 67) take (…, buffer, size): *size is the
//   buffer's size in characters. With no buffer or one too small, the call
//   answers 0, sets *size to the characters needed (the list's final NUL
//   included) and leaves ERROR_INSUFFICIENT_BUFFER; otherwise it fills the
//   buffer and answers the number of names (42: 1 for the one name).
// - An `osCode` argument of 0 means the running system; otherwise it is an
//   OS code (OS number << 8) whose driver environment the call works on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zk::setup {

using Text = const char16_t*;

// Every ordinal the wizard binds; a library lacking one is refused.
inline constexpr std::uint16_t kSetupSupportOrdinals[] = {
    1,  2,  3,  4,  5,  11, 12, 13, 14, 21, 22, 23, 24, 25, 26, 27, 31, 32, 33, 34,
    41, 42, 43, 44, 45, 51, 52, 53, 54, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73,
    74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 91, 92, 93, 94, 95, 101, 102, 103};
static_assert(sizeof(kSetupSupportOrdinals) / sizeof(kSetupSupportOrdinals[0]) == 58);

// The ordinals no page reaches.
inline constexpr std::uint16_t kReservedOrdinals[] = {5,  14, 25, 26, 27, 32, 34, 51, 54, 61,
                                                      62, 63, 64, 68, 74, 75, 76, 82, 101, 102};
static_assert(sizeof(kReservedOrdinals) / sizeof(kReservedOrdinals[0]) == 20);

// Details GetLastStatus reports beside the Win32 error.
namespace detail {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kNameInUse = 3;        // CheckPrinterName: another printer has it
inline constexpr std::int32_t kAlreadyStaged = 8;    // StageDeviceDriver: the package is in the store
// StageDeviceDriver: a device with the ids is present without this driver,
// so the engine installs the driver on it directly (ordinal 53).
inline constexpr std::int32_t kDevicePresentWithoutDriver = 9;
}  // namespace detail

// Records. Texts are pointers to strings the caller owns for the call.

// Ordinals 11 and 12 (x64 layout, 216 bytes).
struct DriverRecord {
  Text modelFolder;
  Text driverFile;
  Text graphicsFile;
  Text userInterfaceFile;
  Text userModeFile;
  Text dataFile;
  Text helpFile;
  Text infFile;
  Text dependFolder;
  Text dependFiles;  // multi-string
  Text langMonName;
  Text langMonFile;
  Text langMonDependFolder;
  Text langMonDependFiles;  // multi-string
  std::int32_t checkInf;
  std::int32_t expandedFile;
  Text reserved;
  Text manufacturer;
  Text oemUrl;
  Text hardwareId;
  Text provider;
  std::uint8_t zero[40];
  std::uint64_t driverDate;  // FILETIME
  std::uint64_t driverVersion;
};
static_assert(sizeof(DriverRecord) == 216);
static_assert(offsetof(DriverRecord, checkInf) == 112 && offsetof(DriverRecord, reserved) == 120);
static_assert(offsetof(DriverRecord, provider) == 152 && offsetof(DriverRecord, driverDate) == 200);

// Ordinals 44, 45, 52, 53 and 83. Its first five fields name the files of
// one entry: source folder, main file, INF file, dependent files' folder
// (absent: the source folder), dependent files.
struct FileListRecord {
  Text sourceFolder;
  Text mainFile;
  Text infFile;
  Text dependFolder;
  Text dependFiles;  // multi-string
  std::int32_t checkInf;
  std::int32_t expandedFile;
};
static_assert(sizeof(FileListRecord) == 48);

// Ordinals 65 and 66.
struct ProcessorRecord {
  Text sourceFolder;
  Text processorFile;
  Text dependFolder;
  Text dependFiles;  // multi-string
  std::int32_t expandedFile;
};

// Ordinal 24.
struct PrinterSetupRecord {
  Text driverName;
  Text portName;
  Text shareName;
  Text reserved3;
  Text reserved4;
  Text printProcessor;
  Text dataType;
  Text reserved7;
  Text reserved8;
};
static_assert(sizeof(PrinterSetupRecord) == 72);

// Ordinals 94 and 95.
struct MetadataRecord {
  Text metadataFolder;
  Text metadataFile;
  Text localeCode;
  Text sourceFolder;
  Text dependFiles;  // multi-string
};

// Flags of AddPrinter (23) and AddPrinterWithProcessor (24).
inline constexpr std::uint32_t kPrinterShared = 0x8;  // with a share name
inline constexpr std::uint32_t kPrinterMakeDefault = 0x4;
inline constexpr std::uint32_t kPrinterLocal = 0x200;
inline constexpr std::uint32_t kPrinterDataRaw = 0x1000000;
inline constexpr std::uint32_t kPrinterDataEmf = 0x2000000;

// Flags of DeleteDriver (12): kDeleteUnusedFiles also deletes the driver's
// files no other driver lists; kDeleteDriverPrinters deletes the driver's
// printers first. A driver with printers is in use without that flag, and
// with it while one of them is busy (ERROR_PRINTER_DRIVER_IN_USE, 3001).
inline constexpr std::uint32_t kDeleteUnusedFiles = 0x1;
inline constexpr std::uint32_t kDeleteDriverPrinters = 0x10000;
// Flags of DeleteMonitor (45): kDeleteMonitorFiles also deletes its files
// from the system folder; kDeleteMonitorInUse removes it even while a
// printer uses one of its ports (otherwise ERROR_PRINT_MONITOR_IN_USE, 3008).
inline constexpr std::uint32_t kDeleteMonitorFiles = 0x1;
inline constexpr std::uint32_t kDeleteMonitorInUse = 0x80000;
// Flag of DeletePrintProcessor (66): also delete its files. A processor a
// printer uses stays (ERROR_BUSY).
inline constexpr std::int32_t kDeleteProcessorFiles = 0x1;

// Other results the callers may rely on:
// - Calls that need the print spooler fail with ERROR_SERVICE_NOT_ACTIVE
//   while it is stopped (StopService/StartService "spooler", 78/79). A job
//   spooled since the spooler last started keeps its printer busy (73) and
//   its driver in use (12); a restart interrupts it, and it stays queued.
// - CheckEnvironment (3): 0 with ERROR_SERVICE_NOT_ACTIVE or, for a caller
//   who may not administer printers, ERROR_ACCESS_DENIED (5).
// - CheckPrinterName (22): ERROR_PRINTER_ALREADY_EXISTS with detail 3 for a
//   name in use, ERROR_INVALID_PRINTER_NAME for a bad one.
// - AddMonitor (44) and InstallMetadata (94) write *restart: 1 when Windows
//   must restart before the new files take effect (a monitor that was
//   already installed), else 0.
// - IsShareNameUsed (71) answers 1 or 0 and never fails.
// - RestartWindows (4) and NotifySystemFolder (72) leave their request in
//   the sysroot (<state>/setupsupport/restart and .../notified).
// - A fault table in the sysroot makes any call fail with a given error
//   (tools/outsidelibs/setupsupport/support_status.h).

// Modes of ServiceState (77) and QueryMonitorFile (81).
inline constexpr std::int32_t kServiceInstalled = 0;  // 77: the service exists
inline constexpr std::int32_t kServiceRunning = 1;    // 77: it runs
inline constexpr std::int32_t kMonitorFileInstalled = 1;  // 81: the monitor is installed with that file
inline constexpr std::int32_t kMonitorFileInUse = 3;      // 81: a port of the monitor is open

// The shapes of the ordinals, by the names the wizard gives them.
extern "C" {
using GetOsCodeFn = std::int32_t (*)();                                            // 1
using GetLastStatusFn = std::uint32_t (*)(std::int32_t* detail);                   // 2: the error
using CheckEnvironmentFn = std::int32_t (*)();                                     // 3
using RestartWindowsFn = std::int32_t (*)();                                       // 4
using AddDriverFn = std::int32_t (*)(Text name, const DriverRecord* record, std::int32_t flags,
                                     std::int32_t reserved, std::int32_t osCode);  // 11
using DeleteDriverFn = std::int32_t (*)(Text name, const DriverRecord* record, std::uint32_t flags,
                                        std::int32_t osCode);  // 12
using IsDriverInstalledFn = std::int32_t (*)(Text name, std::int32_t osCode);  // 13
using EnumFn = std::int32_t (*)(Text filter, char16_t* buffer, std::uint32_t* size);  // 21, 31, 42, 67
using EnumPortMonitorsFn = std::int32_t (*)(char16_t* buffer, std::uint32_t* size);    // 41
using CheckPrinterNameFn = std::int32_t (*)(Text name);                                // 22
using AddPrinterFn = std::int32_t (*)(Text printer, Text driver, Text port, Text reserved1, Text share,
                                      Text reserved2, std::uint32_t flags);  // 23
using AddPrinterWithProcessorFn = std::int32_t (*)(Text printer, const PrinterSetupRecord* record,
                                                   std::int32_t reserved, std::uint32_t flags);  // 24
using CreateMonitorPortFn = std::int32_t (*)(void* window, Text monitor, char16_t* port /*260*/);  // 33
using IsMonitorInstalledFn = std::int32_t (*)(Text name, std::int32_t reserved);               // 43
using AddMonitorFn = std::int32_t (*)(Text name, const FileListRecord* record, std::int32_t flags,
                                      std::int32_t* restart);  // 44
using DeleteMonitorFn = std::int32_t (*)(Text name, const FileListRecord* record, std::uint32_t flags);  // 45
using DeviceDriverFn = std::int32_t (*)(Text name, const FileListRecord* record, Text ids, std::int32_t flags,
                                        std::int32_t reserved);  // 52, 53
using AddPrintProcessorFn = std::int32_t (*)(Text name, const ProcessorRecord* record, std::int32_t flags,
                                             std::int32_t reserved);  // 65
using DeletePrintProcessorFn = std::int32_t (*)(Text name, const ProcessorRecord* record,
                                                std::int32_t flags);  // 66
using IsShareNameUsedFn = std::int32_t (*)(Text share, std::int32_t reserved);          // 71
using NotifySystemFolderFn = std::int32_t (*)(Text folder, std::int32_t bufferBytes);  // 72
using IsPrinterBusyFn = std::int32_t (*)(Text printer, std::int32_t* busy);            // 73
using ServiceStateFn = std::int32_t (*)(Text service, std::int32_t mode);              // 77
using ServiceControlFn = std::int32_t (*)(Text service);                               // 78, 79
// 80: *list is a multi-string the library allocates; free it with 91.
using EnumDependentServicesFn = std::int32_t (*)(Text service, std::int32_t* count, char16_t** list,
                                                 std::int32_t reserved);
// 81: path, when given, receives the installed file's full path (260).
using QueryMonitorFileFn = std::int32_t (*)(Text monitor, std::int32_t mode, Text file, char16_t* path);
using UpdateMonitorFileFn = std::int32_t (*)(Text monitor, const FileListRecord* record,
                                             std::uint32_t flags);  // 83
using FreeListFn = std::int32_t (*)(char16_t* list);                // 91
using IsMetadataSupportedFn = std::int32_t (*)();                   // 92
using IsMetadataInstalledFn = std::int32_t (*)(Text file, Text locale);  // 93
using InstallMetadataFn = std::int32_t (*)(const MetadataRecord* record, std::int32_t flags,
                                           std::int32_t* restart);  // 94
using RemoveMetadataFn = std::int32_t (*)(const MetadataRecord* record, std::int32_t flags);  // 95
// 103: byHardwareId 1 matches the hardware ids, 0 the device instance id.
using RemoveDevicesFn = std::int32_t (*)(Text id, std::int32_t byHardwareId, std::int32_t reserved);
// The ordinals no page reaches: bound, passed four pointer-sized
// arguments, and answering 0 with ERROR_CALL_NOT_IMPLEMENTED in our library.
using ReservedFn = std::int32_t (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t);
}

}  // namespace zk::setup
