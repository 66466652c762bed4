// The wizard's model of its setup-information file (ZKSetup.ini): the OS
// group of the running system, the disk table, the linked tables of device
// drivers, port monitors and printer models available on that group, and
// the fields of the selected model, monitor and device driver.
//
// Rows and indices are 0-based; a negative one gives 0 or no text. Table
// rows and entry numbers are bytes: an `Entry` above 255 fails the load.
// Every file name the selections hand out is a bare name (no folder, drive
// or "."/".."), since the engines join it to system folders; a selection
// whose names are not, or whose texts do not fit their fields, fails.
#pragma once

#include "setup/wizard/driver_version.h"
#include "platform/windows/window_types.h"
#include "setup/wizard/profile_reader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::setup {

// Widths of the short fields, in characters.
inline constexpr std::size_t kDataTypeChars = 7;
inline constexpr std::size_t kLocaleCodeChars = 7;
inline constexpr std::size_t kDeviceIdsChars = 31;
// The highest setup-information format the wizard reads.
inline constexpr std::u16string_view kHighestVersion = u"1.30";
inline constexpr int kMaxEntries = 255;

// A double-NUL-terminated list of file names; empty when there is none.
class FileList {
 public:
  FileList() = default;
  // `names`: each name followed by a NUL, as a key list comes.
  explicit FileList(std::u16string_view names);
  bool Empty() const { return names_.empty(); }
  // The list for the support library: null when empty.
  const char16_t* MultiString() const { return names_.empty() ? nullptr : names_.c_str(); }
  std::vector<std::u16string_view> Names() const;

 private:
  std::u16string names_;  // "a\0b\0" plus the string's own terminator
};

struct OptionUi {
  std::u16string serviceName;
  std::u16string file;
  FileList dependFiles;
};

struct SelectedModel {
  std::u16string name;
  std::u16string folder;
  std::u16string infFile, driverFile, graphicsFile, userInterfaceFile, userModeFile, helpFile, dataFile;
  std::u16string dataType;
  std::u16string dependFolder;
  FileList dependFiles;
  std::u16string manufacturer, oemUrl, hardwareId, provider;
  std::int32_t checkInf = 0, expandedFile = 0, plugAndPlay = 0;
  OptionUi driverUi;
  std::u16string catalogFile;
  DriverDate driverDate;
  std::uint64_t driverVersion = 0;
  std::u16string metadataFolder, metadataFile, localeCode;
  FileList metadataFiles;
  std::u16string deviceId;
  std::u16string langMonName, langMonFile, langMonDependFolder;
  FileList langMonDependFiles;
  OptionUi langMonUi;
  std::u16string processorName, processorFile, procDependFolder;
  FileList procDependFiles;
};

struct SelectedMonitor {
  std::u16string name;
  std::u16string folder;
  std::u16string infFile, file;
  std::u16string dependFolder;
  FileList dependFiles;
  OptionUi ui;
  std::int32_t checkInf = 0, expandedFile = 0;
};

struct SelectedDeviceDriver {
  std::u16string name;
  std::u16string folder;
  std::u16string infFile, file;
  std::u16string ids;
  std::u16string dependFolder;
  FileList dependFiles;
  std::int32_t checkInf = 0, expandedFile = 0, allClasses = 0;
};

class SetupInfo {
 public:
  // `wizardPath`: the Windows path of the wizard library, whose folder
  // holds the file and whose drive and folder the disk table starts from.
  explicit SetupInfo(std::u16string wizardPath);

  // 1 or 0.
  int Load(std::uint32_t osCode, std::u16string_view fileName);
  void Clear();

  int HasLicenseFile() const;
  // The licence file's bytes in the ANSI code page, as UTF-16; empty on a
  // read error.
  std::u16string LicenseText() const;
  // Sets that text as the window's text.
  void ReadLicenseText(HWND window) const;

  int ModelCount() const { return static_cast<int>(models_.size()); }
  std::u16string_view ModelName(int row);
  int MonitorCount(int row) const;
  std::u16string_view MonitorName(int row, int j);
  int DeviceDriverCount(int row, int j) const;
  std::u16string_view DeviceDriverName(int row, int j, int k);

  int SelectModel(int row);
  int SelectMonitor(int row, int j);
  int SelectDeviceDriver(int row, int j, int k);

  std::u16string_view ModelServiceName(int row);
  std::u16string_view LangMonServiceName(int row);
  std::u16string_view MonitorServiceName(int row, int j);
  std::u16string_view DeviceMetadataSection(int row);

  std::u16string ResolveDisk(std::u16string_view reference) const;
  // The same, but nullopt for a reference that names a folder the wizard
  // refuses (one that climbs out with "..", or does not fit its field);
  // ResolveDisk gives an empty text for those.
  std::optional<std::u16string> ResolveChecked(std::u16string_view reference) const;

  int ShareDriverAvailable(int n, int row, int use64);
  int ShareOsCode(int n, int row, int use64);

  // The wizard library's Windows path the model was made for.
  const std::u16string& WizardPath() const { return wizardPath_; }
  const std::u16string& LicensePath() const { return licensePath_; }
  const std::u16string& ProductName() const { return productName_; }
  int OsGroup() const { return osGroup_; }
  int LimitText() const { return limitText_; }
  int MonitorFlag() const { return monitorFlag_; }
  const std::vector<std::u16string>& Disks() const { return disks_; }
  const SelectedModel& Model() const { return model_; }
  const SelectedMonitor& Monitor() const { return monitor_; }
  const SelectedDeviceDriver& DeviceDriver() const { return deviceDriver_; }

  // The [WDM], [PortMonitor] and [PrinterDriver] numbers of each table row.
  struct MonitorRow {
    std::uint8_t number = 0;
    std::vector<std::uint8_t> deviceDrivers;  // device-driver table rows
  };
  struct ModelRow {
    std::uint8_t number = 0;
    std::vector<std::uint8_t> monitors;  // monitor table rows
  };
  const std::vector<std::uint8_t>& DeviceDriverTable() const { return deviceDrivers_; }
  const std::vector<MonitorRow>& MonitorTable() const { return monitors_; }
  const std::vector<ModelRow>& ModelTable() const { return models_; }

 private:
  bool BuildTables();
  void ClearTables();
  // Reads the entry's `OS`k value for osGroup_: section := field 1, folder :=
  // the disk reference of field 2. False when the entry has none.
  bool EntryOsSection(std::u16string_view entrySection, std::u16string& osSection, std::u16string& folder);
  // Reads "section,disk reference": the folder and the section's key list.
  bool ReadFileList(std::u16string_view key, std::u16string* folder, FileList& list);
  bool ReadOptionUi(std::u16string_view sectionKey, OptionUi& ui);
  bool ReadFileName(std::u16string_view key, std::u16string& out);
  std::u16string_view OptionUiService(std::u16string_view entrySection, std::u16string_view key);
  std::optional<std::u16string> ModelSection(int row);
  std::optional<std::u16string> MonitorSection(int row, int j);
  // Reads the WDM list's entry of device driver k of monitor j of model
  // `row` into the reader; false when there is none.
  bool ReadDeviceDriverEntry(int row, int j, int k);

  std::u16string wizardPath_;
  std::u16string wizardFolder_;  // without the trailing backslash
  std::u16string wizardDrive_;   // "C:"
  std::unique_ptr<ProfileReader> reader_;
  std::u16string licensePath_;
  std::u16string productName_;
  int osGroup_ = 0;
  int limitText_ = 0;
  int monitorFlag_ = 0;
  std::vector<std::u16string> disks_;
  std::vector<std::uint8_t> deviceDrivers_;
  std::vector<MonitorRow> monitors_;
  std::vector<ModelRow> models_;
  SelectedModel model_;
  SelectedMonitor monitor_;
  SelectedDeviceDriver deviceDriver_;
};

// A name the engines may join to a system folder: non-empty, no "\", "/"
// or ":", not "." or "..".
bool IsBareFileName(std::u16string_view name);

}  // namespace zk::setup
