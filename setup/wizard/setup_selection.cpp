// The selections of SetupInfo and the queries that walk an entry's sections.
#include "platform/text/case_fold.h"
#include "setup/wizard/os_names.h"
#include "setup/wizard/setup_info.h"

namespace zk::setup {
namespace {

// Fits a text into its field; false when it does not.
bool Fits(std::u16string_view value, std::size_t width, std::u16string& out) {
  // On failure out is left as it was.
  if (value.size() > width) return false;
  out.assign(value);
  return true;
}

}  // namespace

// Reads the model's [PrinterDriver] Name line and leaves it in the reader, so callers take field 1
// (the name) from it right after. An in-range row always gives a text, which may be empty.
std::optional<std::u16string> SetupInfo::ModelSection(int row) {
  if (!reader_ || row < 0 || row >= ModelCount()) return std::nullopt;
  reader_->ReadString(u"PrinterDriver", IndexedKey(u"Name", models_[static_cast<std::size_t>(row)].number));
  return std::u16string(reader_->Field(2));
}

// j indexes the model's monitor list. Its value is a monitor table row, and that row's number
// names the [PortMonitor] entry.
std::optional<std::u16string> SetupInfo::MonitorSection(int row, int j) {
  if (!reader_ || row < 0 || j < 0 || row >= ModelCount()) return std::nullopt;
  const auto& monitors = models_[static_cast<std::size_t>(row)].monitors;
  if (j >= static_cast<int>(monitors.size())) return std::nullopt;
  reader_->ReadString(u"PortMonitor", IndexedKey(u"Name", monitors_[monitors[static_cast<std::size_t>(j)]].number));
  return std::u16string(reader_->Field(2));
}

std::u16string_view SetupInfo::ModelName(int row) {
  if (!ModelSection(row)) return {};
  return reader_->Field(1);
}

int SetupInfo::MonitorCount(int row) const {
  if (row < 0 || row >= ModelCount()) return 0;
  return static_cast<int>(models_[static_cast<std::size_t>(row)].monitors.size());
}

std::u16string_view SetupInfo::MonitorName(int row, int j) {
  if (!MonitorSection(row, j)) return {};
  return reader_->Field(1);
}

int SetupInfo::DeviceDriverCount(int row, int j) const {
  // MonitorCount also checks row, so a bad row gives 0 here before any indexing.
  if (j < 0 || j >= MonitorCount(row)) return 0;
  const auto monitor = models_[static_cast<std::size_t>(row)].monitors[static_cast<std::size_t>(j)];
  return static_cast<int>(monitors_[monitor].deviceDrivers.size());
}

// Follows the chain from model row to monitor row to device-driver row to WDM number, then leaves
// that WDM line in the reader.
bool SetupInfo::ReadDeviceDriverEntry(int row, int j, int k) {
  if (!reader_ || k < 0 || k >= DeviceDriverCount(row, j)) return false;
  const auto monitor = models_[static_cast<std::size_t>(row)].monitors[static_cast<std::size_t>(j)];
  const auto driverRow = monitors_[monitor].deviceDrivers[static_cast<std::size_t>(k)];
  reader_->ReadString(u"WDM", IndexedKey(u"Name", deviceDrivers_[driverRow]));
  return true;
}

std::u16string_view SetupInfo::DeviceDriverName(int row, int j, int k) {
  if (!ReadDeviceDriverEntry(row, j, k)) return {};
  return reader_->Field(1);
}

// The outputs are cleared first. osSection is set before the folder is resolved, so a refused
// folder returns false with osSection still filled. OptionUiService and DeviceMetadataSection test
// osSection, not the result.
bool SetupInfo::EntryOsSection(std::u16string_view entrySection, std::u16string& osSection,
                               std::u16string& folder) {
  osSection.clear();
  folder.clear();
  if (entrySection.empty() || osGroup_ == 0) return false;
  if (reader_->ReadString(entrySection, IndexedKey(u"OS", osGroup_)).empty()) return false;
  osSection = reader_->Field(1);
  auto resolved = ResolveChecked(reader_->Field(2));
  if (!resolved) return false;
  folder = std::move(*resolved);
  return true;
}

// An empty value is accepted, as an absent optional file. Any other value must be a bare name of
// at most kFieldChars.
bool SetupInfo::ReadFileName(std::u16string_view key, std::u16string& out) {
  const auto value = reader_->ReadString(key);
  if (!value.empty() && !IsBareFileName(value)) return false;
  return Fits(value, kFieldChars, out);
}

// The value is "section,disk reference". The reference is resolved only when a folder is asked
// for, and an empty reference resolves to an empty folder. An empty section gives an empty list
// and succeeds. A single bad name fails the call and leaves the list empty.
bool SetupInfo::ReadFileList(std::u16string_view key, std::u16string* folder, FileList& list) {
  list = {};
  if (folder) folder->clear();
  const std::u16string value(reader_->ReadString(key));
  std::u16string section;
  std::u16string reference;
  CommaField(value, 1, section);
  CommaField(value, 2, reference);
  if (folder) {
    auto resolved = ResolveChecked(reference);
    if (!resolved) return false;
    *folder = std::move(*resolved);
  }
  if (section.empty()) return true;
  const std::u16string names(reader_->ReadKeyList(section).substr(0, reader_->ListLength()));
  const FileList parsed(names);
  for (const auto name : parsed.Names()) {
    if (!IsBareFileName(name) || name.size() > kFieldChars) return false;
  }
  list = parsed;
  return true;
}

// Switches the reader to the UI section and then back. SelectModel and SelectMonitor go on reading
// single keys from the OS section afterwards, so without the restore they would read the wrong
// section.
bool SetupInfo::ReadOptionUi(std::u16string_view sectionKey, OptionUi& ui) {
  ui = {};
  const std::u16string section(reader_->ReadString(sectionKey));
  if (section.empty()) return true;
  const std::u16string saved = reader_->Section();
  reader_->SetSection(section);
  const bool ok = Fits(reader_->ReadString(u"ServiceName"), kFieldChars, ui.serviceName) &&
                  ReadFileName(u"OptionUIFile", ui.file) && ReadFileList(u"OptionUIDependFiles", nullptr, ui.dependFiles);
  reader_->SetSection(saved);
  return ok;
}

// The model is filled in a local and committed only at the end. model_ is cleared first, so any
// failure leaves no model selected rather than the previous one. Field 1 is read before
// EntryOsSection replaces the reader's line.
int SetupInfo::SelectModel(int row) {
  const auto section = ModelSection(row);
  if (!section) return 0;
  model_ = {};
  SelectedModel m;
  m.name = reader_->Field(1);
  std::u16string osSection;
  if (!EntryOsSection(*section, osSection, m.folder)) return 0;
  reader_->SetSection(osSection);
  ProfileReader& r = *reader_;
  bool ok = ReadFileName(u"InfFile", m.infFile) && ReadFileName(u"DriverFile", m.driverFile) &&
            ReadFileName(u"GraphicsFile", m.graphicsFile) &&
            ReadFileName(u"UserInterfaceFile", m.userInterfaceFile) &&
            ReadFileName(u"UserModeFile", m.userModeFile) && ReadFileName(u"HelpFile", m.helpFile) &&
            ReadFileName(u"DataFile", m.dataFile) && Fits(r.ReadString(u"DataType"), kDataTypeChars, m.dataType);
  if (!ok) return 0;
  m.manufacturer = r.ReadString(u"Manufacturer");
  m.oemUrl = r.ReadString(u"OEMUrl");
  m.hardwareId = r.ReadString(u"HardwareID");
  m.provider = r.ReadString(u"Provider");
  // CheckInf defaults to on, and the other flags default to off; each is stored as 0 or 1.
  m.checkInf = r.ReadInt(u"CheckInf", 1) != 0;
  m.expandedFile = r.ReadInt(u"ExpandedFile", 0) != 0;
  m.plugAndPlay = r.ReadInt(u"PlugAndPlay", 0) != 0;
  if (!ReadFileName(u"CatalogFile", m.catalogFile)) return 0;
  const DriverVer driverVer = ParseDriverVer(r.ReadString(u"DriverVer"));
  m.driverDate = driverVer.date;
  m.driverVersion = driverVer.version;
  ok = ReadFileList(u"DependFiles", &m.dependFolder, m.dependFiles) && ReadOptionUi(u"PrinterOptionUI", m.driverUi);
  if (!ok) return 0;
  m.langMonName = r.ReadString(u"LangMonName");
  ok = ReadFileName(u"LangMonFile", m.langMonFile) &&
       ReadFileList(u"LangMonDependFiles", &m.langMonDependFolder, m.langMonDependFiles) &&
       ReadOptionUi(u"LangMonOptionUI", m.langMonUi);
  if (!ok) return 0;
  m.processorName = r.ReadString(u"PProcessorName");
  ok = ReadFileName(u"PProcessorFile", m.processorFile) &&
       ReadFileList(u"PProcDependFiles", &m.procDependFolder, m.procDependFiles);
  if (!ok) return 0;
  const std::u16string metadata(r.ReadString(u"DeviceMetadata"));
  if (!metadata.empty()) {
    // The metadata keys live in their own section. The OS section is restored before ok is tested,
    // because DeviceID is read from it afterwards.
    reader_->SetSection(metadata);
    auto folder = ResolveChecked(r.ReadString(u"DeviceMetadataPath"));
    ok = folder && ReadFileName(u"DeviceMetadataFile", m.metadataFile) &&
         Fits(r.ReadString(u"LocaleCode"), kLocaleCodeChars, m.localeCode) &&
         ReadFileList(u"DeviceMetadataDependFiles", nullptr, m.metadataFiles);
    reader_->SetSection(osSection);
    if (!ok) return 0;
    // Reached only when ok holds, and ok requires folder.
    m.metadataFolder = std::move(*folder);
  }
  m.deviceId = r.ReadString(u"DeviceID");
  model_ = std::move(m);
  return 1;
}

// Follows the same pattern as SelectModel: a cleared selection, a local built from the OS section,
// and a commit only on full success.
int SetupInfo::SelectMonitor(int row, int j) {
  const auto section = MonitorSection(row, j);
  if (!section) return 0;
  monitor_ = {};
  SelectedMonitor m;
  m.name = reader_->Field(1);
  std::u16string osSection;
  if (!EntryOsSection(*section, osSection, m.folder)) return 0;
  reader_->SetSection(osSection);
  ProfileReader& r = *reader_;
  const bool ok = ReadFileName(u"PortMonInf", m.infFile) && ReadFileName(u"PortMonFile", m.file) &&
                  ReadFileList(u"PortMonDependFiles", &m.dependFolder, m.dependFiles) &&
                  ReadOptionUi(u"PortMonOptionUI", m.ui);
  if (!ok) return 0;
  m.checkInf = r.ReadInt(u"CheckInf", 1) != 0;
  m.expandedFile = r.ReadInt(u"ExpandedFile", 0) != 0;
  monitor_ = std::move(m);
  return 1;
}

int SetupInfo::SelectDeviceDriver(int row, int j, int k) {
  if (!ReadDeviceDriverEntry(row, j, k)) return 0;
  deviceDriver_ = {};
  SelectedDeviceDriver d;
  d.name = reader_->Field(1);
  // Copied before EntryOsSection reads another line into the reader.
  const std::u16string section(reader_->Field(2));
  std::u16string osSection;
  if (!EntryOsSection(section, osSection, d.folder)) return 0;
  reader_->SetSection(osSection);
  ProfileReader& r = *reader_;
  const bool ok = ReadFileName(u"WDMInf", d.infFile) && ReadFileName(u"WDMFile", d.file) &&
                  Fits(r.ReadString(u"WDMIDs"), kDeviceIdsChars, d.ids) &&
                  ReadFileList(u"WDMDependFiles", &d.dependFolder, d.dependFiles);
  if (!ok) return 0;
  d.checkInf = r.ReadInt(u"CheckInf", 1) != 0;
  d.expandedFile = r.ReadInt(u"ExpandedFile", 0) != 0;
  d.allClasses = r.ReadInt(u"AllClasses", 0) != 0;
  deviceDriver_ = std::move(d);
  return 1;
}

// The service name is read from the UI section that the entry's OS section names. An entry with no
// OS section, or no UI section, gives an empty view.
std::u16string_view SetupInfo::OptionUiService(std::u16string_view entrySection, std::u16string_view key) {
  std::u16string osSection;
  std::u16string folder;
  EntryOsSection(entrySection, osSection, folder);
  if (osSection.empty()) return {};
  reader_->SetSection(osSection);
  const std::u16string uiSection(reader_->ReadString(key));
  if (uiSection.empty()) return {};
  return reader_->ReadString(uiSection, u"ServiceName");
}

std::u16string_view SetupInfo::ModelServiceName(int row) {
  const auto section = ModelSection(row);
  return section ? OptionUiService(*section, u"PrinterOptionUI") : std::u16string_view();
}

std::u16string_view SetupInfo::LangMonServiceName(int row) {
  const auto section = ModelSection(row);
  return section ? OptionUiService(*section, u"LangMonOptionUI") : std::u16string_view();
}

std::u16string_view SetupInfo::MonitorServiceName(int row, int j) {
  const auto section = MonitorSection(row, j);
  return section ? OptionUiService(*section, u"PortMonOptionUI") : std::u16string_view();
}

// Gives the name of the model's DeviceMetadata section for the system's group, read from its OS
// section.
std::u16string_view SetupInfo::DeviceMetadataSection(int row) {
  const auto section = ModelSection(row);
  if (!section) return {};
  std::u16string osSection;
  std::u16string folder;
  EntryOsSection(*section, osSection, folder);
  if (osSection.empty()) return {};
  reader_->SetSection(osSection);
  return reader_->ReadString(u"DeviceMetadata");
}

// Looks up VER<n> in [Share64OS] when use64 is 1, and in [ShareOS] for any other value, to get a
// key. Returns 1 when the model's entry section has a value under that key.
int SetupInfo::ShareDriverAvailable(int n, int row, int use64) {
  const auto section = ModelSection(row);
  if (!section || section->empty()) return 0;
  const std::u16string key(reader_->ReadString(use64 == 1 ? u"Share64OS" : u"ShareOS", IndexedKey(u"VER", n)));
  if (key.empty()) return 0;
  return reader_->ReadString(*section, key).empty() ? 0 : 1;
}

// Looks up the VER<n> key, then splits that key's line in [OS]. Returns the index of the first
// field that matches a kOsNames entry, or 0 when none does.
int SetupInfo::ShareOsCode(int n, int row, int use64) {
  if (row < 0 || ShareDriverAvailable(n, row, 0) != 1) return 0;
  const std::u16string key(reader_->ReadString(use64 == 1 ? u"Share64OS" : u"ShareOS", IndexedKey(u"VER", n)));
  if (key.empty()) return 0;
  reader_->ReadString(u"OS", key);
  const int fields = reader_->FieldCount();
  for (int f = 1; f <= fields; ++f) {
    const auto field = reader_->Field(f);
    // Index 0 is skipped. The match here is exact, unlike the case-insensitive match in Load.
    for (int number = 1; number < static_cast<int>(kOsNames.size()); ++number) {
      if (field == kOsNames[static_cast<std::size_t>(number)]) return number;
    }
  }
  return 0;
}

}  // namespace zk::setup
