/*
 * Builds the wizard's model of its setup-information file through a ProfileReader that stays open
 * across loads until Clear drops it. Load checks the OS code and the format version, finds the OS
 * group whose line names the running system, and then BuildTables fills the disk table and three
 * linked tables: device drivers available on that group, monitors that point at device-driver
 * rows, and models that point at monitor rows. A failure at any of these steps clears the whole
 * model. The licence helpers map the licence path to a host file, and ResolveChecked turns "n:sub"
 * disk references into folders that end in a backslash.
 */
#include "setup/wizard/setup_info.h"

#include "platform/posix/regular_file.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "platform/text/case_fold.h"
#include "platform/text/leading_integer.h"
#include "platform/windows/messages.h"
#include "setup/wizard/os_names.h"

#include <algorithm>

namespace zk::setup {
namespace {

// Splits on both separators and tests every part. Because the loop runs while start <= size, the
// empty part after a trailing separator is tested too. Example: "a\..\b" gives the parts "a",
// "..", "b" and returns true, while "a..b" is one part and returns false.
bool HasDotDotComponent(std::u16string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = path.find_first_of(u"\\/", start);
    const auto part = path.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (part == u"..") return true;
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool IsBareFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

// Adds a NUL after the last name when it is missing, so every name ends in one and the string's
// own terminator supplies the second NUL. An empty input stays empty, so MultiString gives null.
FileList::FileList(std::u16string_view names) : names_(names) {
  if (!names_.empty() && names_.back() != u'\0') names_ += u'\0';
}

// The constructor guarantees a trailing NUL, so find always succeeds while rest is non-empty.
// Example: "a\0b\0" gives "a" and "b". Two NULs in a row ("a\0\0b\0") give an empty name between
// them.
std::vector<std::u16string_view> FileList::Names() const {
  std::vector<std::u16string_view> names;
  std::u16string_view rest = names_;
  while (!rest.empty()) {
    const auto end = rest.find(u'\0');
    names.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return names;
}

// Example: "C:\Setup\zk.dll" gives the folder "C:\Setup" and the drive "C:". With no backslash the
// folder is empty, and with no colon the drive is empty.
SetupInfo::SetupInfo(std::u16string wizardPath) : wizardPath_(std::move(wizardPath)) {
  const auto slash = wizardPath_.find_last_of(u'\\');
  wizardFolder_ = slash == std::u16string::npos ? std::u16string() : wizardPath_.substr(0, slash);
  const auto colon = wizardPath_.find(u':');
  wizardDrive_ = colon == std::u16string::npos ? std::u16string() : wizardPath_.substr(0, colon + 1);
}

void SetupInfo::ClearTables() {
  disks_.clear();
  deviceDrivers_.clear();
  monitors_.clear();
  models_.clear();
}

void SetupInfo::Clear() {
  // Dropping the reader makes the next Load open the file again under its fileName.
  reader_.reset();
  licensePath_.clear();
  productName_.clear();
  osGroup_ = limitText_ = monitorFlag_ = 0;
  ClearTables();
  model_ = {};
  monitor_ = {};
  deviceDriver_ = {};
}

int SetupInfo::Load(std::uint32_t osCode, std::u16string_view fileName) {
  // Only the low 16 bits are the OS code; anything outside the known range fails without touching
  // the model.
  const std::uint32_t code = osCode & 0xFFFF;
  if (code < kFirstOsCode || code > kLastOsCode) return 0;
  const std::u16string_view osName = OsName(OsNumber(code));
  // A reader kept from an earlier Load is reused, and fileName then goes unused.
  if (!reader_) {
    auto reader = std::make_unique<ProfileReader>();
    if (!reader->Open(wizardPath_, fileName)) return 0;
    reader_ = std::move(reader);
  }
  ProfileReader& r = *reader_;
  const std::u16string version(r.ReadString(u"Information", u"Version"));
  // A missing Version is accepted. A version above kHighestVersion wipes the model, reader
  // included.
  if (!version.empty() && text::CompareNoCase(version, kHighestVersion) > 0) {
    Clear();
    return 0;
  }
  licensePath_.clear();
  const std::u16string license(r.ReadString(u"Information", u"License"));
  // The licence is only taken when it is a bare name and "folder\name" fits kPathChars. Otherwise
  // licensePath_ stays empty, and HasLicenseFile gives 0.
  if (IsBareFileName(license) && wizardFolder_.size() + 1 + license.size() <= kPathChars) {
    licensePath_ = wizardFolder_ + u"\\" + license;
  }
  productName_ = r.ReadString(u"Information", u"Products");

  // Reset first so that, when no group names the system, the value stays 0 and BuildTables finds
  // no entry available. The break only leaves the field loop, so when several groups name the
  // system, the last one wins.
  osGroup_ = 0;
  const int groups = r.ReadInt(u"OS", u"Entry", 0);
  if (groups > kMaxEntries) {
    Clear();
    return 0;
  }
  for (int i = 1; i <= groups; ++i) {
    r.ReadString(u"OS", IndexedKey(u"OS", i));
    const int fields = r.FieldCount();
    for (int f = 1; f <= fields; ++f) {
      if (text::EqualsNoCase(r.Field(f), osName)) {
        osGroup_ = i;
        break;
      }
    }
  }
  if (!BuildTables()) {
    Clear();
    return 0;
  }
  return 1;
}

bool SetupInfo::BuildTables() {
  ClearTables();
  ProfileReader& r = *reader_;
  const int disks = r.ReadInt(u"DiskInfo", u"Entry", 0);
  const int wdm = r.ReadInt(u"WDM", u"Entry", 0);
  const int portMonitors = r.ReadInt(u"PortMonitor", u"Entry", 0);
  const int printers = r.ReadInt(u"PrinterDriver", u"Entry", 0);
  // Rows and entry numbers are stored as bytes, so any count above 255 fails the load; a negative
  // count just gives no rows.
  for (int entries : {disks, wdm, portMonitors, printers}) {
    if (entries > kMaxEntries) return false;
  }

  for (int d = 1; d <= disks; ++d) {
    r.ReadString(u"DiskInfo", IndexedKey(u"", d));
    const std::u16string folder(r.Field(2));
    std::u16string row;
    // A folder starting with a backslash sits on the wizard's drive, and any other folder sits
    // under the wizard's folder. Example: with "C:\Setup\zk.dll", "\Drivers" becomes "C:\Drivers\"
    // and "x86" becomes "C:\Setup\x86\". The row is never empty here, so back() is valid.
    if (!folder.empty() && folder.front() == u'\\') {
      row = wizardDrive_ + folder;
    } else {
      row = wizardFolder_ + u"\\" + folder;
    }
    if (row.back() != u'\\') row += u'\\';
    // A folder that climbs out or does not fit names no folder.
    if (HasDotDotComponent(folder) || row.size() > kPathChars) row.clear();
    // A refused folder is stored as an empty row rather than dropped, so disk number n still maps
    // to row n-1.
    disks_.push_back(std::move(row));
  }

  // Field 2 of the list's Name line names the entry's section. The entry counts only when that
  // section has a value under the OS key for the system's group.
  const auto available = [&](std::u16string_view listSection, int i) {
    r.ReadString(listSection, IndexedKey(u"Name", i));
    const std::u16string section(r.Field(2));
    if (osGroup_ == 0 || section.empty()) return false;
    return !r.ReadString(section, IndexedKey(u"OS", osGroup_)).empty();
  };

  // The position in deviceDrivers_ is the table row, and the stored value is the WDM number.
  for (int i = 1; i <= wdm; ++i) {
    if (available(u"WDM", i)) deviceDrivers_.push_back(static_cast<std::uint8_t>(i));
  }

  // Each referenced entry has one place in the row: a repeated number adds
  // nothing (the entry would be installed and removed twice), so a row never
  // outgrows its width.
  const auto references = [&](std::u16string_view listSection, int i, std::size_t width,
                              const auto& rowOfNumber) {
    // Fields 3 onward are entry numbers. Numbers that map to no table row (unavailable or unknown)
    // are skipped, and reading stops once the row reaches its width, the list's entry count.
    std::vector<std::uint8_t> rows;
    r.ReadString(listSection, IndexedKey(u"Name", i));
    const int fields = r.FieldCount();
    for (int f = 3; f <= fields && rows.size() < width; ++f) {
      const auto row = rowOfNumber(r.FieldInt(f));
      if (row && std::find(rows.begin(), rows.end(), *row) == rows.end()) rows.push_back(*row);
    }
    return rows;
  };

  for (int i = 1; i <= portMonitors; ++i) {
    if (!available(u"PortMonitor", i)) continue;
    MonitorRow row{static_cast<std::uint8_t>(i), {}};
    row.deviceDrivers = references(u"PortMonitor", i, static_cast<std::size_t>(std::max(wdm, 0)),
                                   [&](int number) -> std::optional<std::uint8_t> {
                                     const auto it = std::find(deviceDrivers_.begin(), deviceDrivers_.end(), number);
                                     if (it == deviceDrivers_.end()) return std::nullopt;
                                     return static_cast<std::uint8_t>(it - deviceDrivers_.begin());
                                   });
    monitors_.push_back(std::move(row));
  }
  monitorFlag_ = r.ReadInt(u"PortMonitor", u"Flag", 0);

  for (int i = 1; i <= printers; ++i) {
    if (!available(u"PrinterDriver", i)) continue;
    ModelRow row{static_cast<std::uint8_t>(i), {}};
    row.monitors = references(u"PrinterDriver", i, static_cast<std::size_t>(std::max(portMonitors, 0)),
                              [&](int number) -> std::optional<std::uint8_t> {
                                // Maps a PortMonitor number to the monitor row whose number
                                // matches. Monitors that were not available have no row and are
                                // dropped.
                                const auto it = std::find_if(monitors_.begin(), monitors_.end(),
                                                             [&](const MonitorRow& m) { return m.number == number; });
                                if (it == monitors_.end()) return std::nullopt;
                                return static_cast<std::uint8_t>(it - monitors_.begin());
                              });
    models_.push_back(std::move(row));
  }
  limitText_ = r.ReadInt(u"PrinterDriver", u"LimitText", 0);
  return true;
}

// 1 only when the Windows path maps to a host path that opens as a regular file.
int SetupInfo::HasLicenseFile() const {
  if (licensePath_.empty()) return 0;
  const auto host = sysroot::HostPath(licensePath_);
  return host && posix::OpenRegularFile(*host) ? 1 : 0;
}

std::u16string SetupInfo::LicenseText() const {
  if (licensePath_.empty()) return {};
  const auto host = sysroot::HostPath(licensePath_);
  const auto bytes = host ? posix::ReadRegularFile(*host) : std::nullopt;
  if (!bytes) return {};
  // A text that does not decode in the system's ANSI code page gives an empty text.
  return text::AnsiToUtf16(*bytes, sysroot::AnsiCodePage()).value_or(std::u16string());
}

void SetupInfo::ReadLicenseText(HWND window) const {
  const std::u16string text = LicenseText();
  SetWindowTextW(window, text.c_str());
}

std::u16string SetupInfo::ResolveDisk(std::u16string_view reference) const {
  return ResolveChecked(reference).value_or(std::u16string());
}

// Takes the form "n:sub". A reference with no leading number, no colon, or n outside 1..disk count
// gives an empty text rather than nullopt, so it names no folder without failing. Example: with
// disks_ {"C:\Setup\x86\"}, "1:drv" gives "C:\Setup\x86\drv\", "1:\Common" gives "C:\Common\", and
// "2:drv" gives "".
std::optional<std::u16string> SetupInfo::ResolveChecked(std::u16string_view reference) const {
  const auto number = text::LeadingInt32(reference);
  const auto colon = reference.find(u':');
  if (!number || colon == std::u16string_view::npos) return std::u16string();
  if (*number < 1 || *number > static_cast<int>(disks_.size())) return std::u16string();
  const std::u16string_view sub = reference.substr(colon + 1);
  const std::u16string& disk = disks_[static_cast<std::size_t>(*number - 1)];
  if (HasDotDotComponent(sub)) return std::nullopt;
  std::u16string result;
  // A rooted sub uses only the wizard's drive, so it still resolves when the disk row was refused.
  // A relative sub needs that row.
  if (!sub.empty() && sub.front() == u'\\') {
    result = wizardDrive_ + std::u16string(sub);
  } else {
    if (disk.empty()) return std::nullopt;
    result = disk + std::u16string(sub);
  }
  // The result is never empty here: a rooted sub is non-empty, and a relative one sits on a
  // non-empty disk row.
  if (result.back() != u'\\') result += u'\\';
  if (result.size() > kPathChars) return std::nullopt;
  return result;
}

}  // namespace zk::setup
