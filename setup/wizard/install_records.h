// The records in which the engines hand the selected rows' files to the
// setup-support library. They point at SetupInfo's texts, so they hold
// while the selection they were made from stays; empty texts are absent.
#pragma once

#include "setup/wizard/setup_info.h"
#include "setup/wizard/setup_support_calls.h"

#include <cstdint>
#include <string_view>

namespace zk::setup {

// The pauses both engines make after stopping or starting a service, and
// the spooler's service name.
inline constexpr std::uint32_t kServicePauseMs = 1000;
inline constexpr std::uint32_t kSpoolerPauseMs = 1000;
inline constexpr std::u16string_view kSpoolerService = u"spooler";

// A text for the library: null when empty.
Text Opt(const std::u16string& text);

FileListRecord MonitorFiles(const SelectedMonitor& monitor);
FileListRecord DeviceDriverFiles(const SelectedDeviceDriver& driver);
// The language monitor's files (no INF, CheckInf 0).
FileListRecord LangMonFiles(const SelectedModel& model);
DriverRecord DriverRecordOf(const SelectedModel& model);
ProcessorRecord ProcessorRecordOf(const SelectedModel& model);
MetadataRecord MetadataRecordOf(const SelectedModel& model);

// A driver date as a FILETIME (100 ns since 1601-01-01); 0 for no date.
std::uint64_t FileTimeOf(const DriverDate& date);

}  // namespace zk::setup
