/*
 * Builds the setup-support library's records from the model, monitor and device driver selected in
 * SetupInfo. Each text is passed as a pointer into the selection, null when empty, and each file
 * list as a multi-string. FileTimeOf turns a driver date into FILETIME ticks for the driver
 * record. Because the records borrow these texts, they must not outlive the selection or be used
 * after it changes.
 */
#include "setup/wizard/install_records.h"

#include <chrono>

namespace zk::setup {

// The pointer refers into `text`, so it is valid only while that string is unchanged and alive.
Text Opt(const std::u16string& text) { return text.empty() ? nullptr : text.c_str(); }

FileListRecord MonitorFiles(const SelectedMonitor& m) {
  return {Opt(m.folder), Opt(m.file), Opt(m.infFile), Opt(m.dependFolder), m.dependFiles.MultiString(),
          m.checkInf, m.expandedFile};
}

FileListRecord DeviceDriverFiles(const SelectedDeviceDriver& d) {
  return {Opt(d.folder), Opt(d.file), Opt(d.infFile), Opt(d.dependFolder), d.dependFiles.MultiString(),
          d.checkInf, d.expandedFile};
}

FileListRecord LangMonFiles(const SelectedModel& m) {
  return {Opt(m.folder), Opt(m.langMonFile), nullptr, Opt(m.langMonDependFolder), m.langMonDependFiles.MultiString(),
          0, m.expandedFile};
}

DriverRecord DriverRecordOf(const SelectedModel& m) {
  DriverRecord r{};
  r.modelFolder = Opt(m.folder);
  r.driverFile = Opt(m.driverFile);
  r.graphicsFile = Opt(m.graphicsFile);
  r.userInterfaceFile = Opt(m.userInterfaceFile);
  r.userModeFile = Opt(m.userModeFile);
  r.dataFile = Opt(m.dataFile);
  r.helpFile = Opt(m.helpFile);
  r.infFile = Opt(m.infFile);
  r.dependFolder = Opt(m.dependFolder);
  r.dependFiles = m.dependFiles.MultiString();
  r.langMonName = Opt(m.langMonName);
  r.langMonFile = Opt(m.langMonFile);
  r.langMonDependFolder = Opt(m.langMonDependFolder);
  r.langMonDependFiles = m.langMonDependFiles.MultiString();
  r.checkInf = m.checkInf;
  r.expandedFile = m.expandedFile;
  r.manufacturer = Opt(m.manufacturer);
  r.oemUrl = Opt(m.oemUrl);
  r.hardwareId = Opt(m.hardwareId);
  r.provider = Opt(m.provider);
  // An invalid or missing date becomes 0, which the header calls "no date".
  r.driverDate = FileTimeOf(m.driverDate);
  r.driverVersion = m.driverVersion;
  return r;
}

ProcessorRecord ProcessorRecordOf(const SelectedModel& m) {
  return {Opt(m.folder), Opt(m.processorFile), Opt(m.procDependFolder), m.procDependFiles.MultiString(),
          m.expandedFile};
}

MetadataRecord MetadataRecordOf(const SelectedModel& m) {
  return {Opt(m.metadataFolder), Opt(m.metadataFile), Opt(m.localeCode), Opt(m.folder), m.metadataFiles.MultiString()};
}

std::uint64_t FileTimeOf(const DriverDate& date) {
  using namespace std::chrono;
  const year_month_day day{year{date.year}, month{date.month}, std::chrono::day{date.day}};
  // FILETIME cannot go before 1601. ok() refuses dates such as day 30 of month 2 or month 13, and
  // both cases answer 0.
  if (date.year < 1601 || !day.ok()) return 0;
  // From 1601-01-01 to 1970-01-01 is 134774 days (369 years with 89 leap days), times 86400
  // seconds.
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  const std::int64_t seconds = duration_cast<std::chrono::seconds>(sys_days{day}.time_since_epoch()).count();
  // Seconds become 100 ns ticks. For example, 1970-01-01 has 0 seconds since the Unix epoch, which
  // gives 11644473600 × 10000000 = 116444736000000000.
  return static_cast<std::uint64_t>(seconds + kSecondsFrom1601To1970) * 10'000'000ULL;
}

}  // namespace zk::setup
