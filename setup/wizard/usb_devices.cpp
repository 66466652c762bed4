/*
 * Finds and removes the printer's USB device nodes through the platform's device installer, then
 * deletes the kernel driver's files. Each search builds a DeviceList, which is destroyed on every
 * return, walks it with SetupDiEnumDeviceInfo and tests each node with DeviceMatches.
 * DeviceMatches reads properties through GetDeviceProperty and compares hardware ids through
 * HardwareIdMatches. RemoveUsbDevices deletes files only after every matching node was removed and
 * the walk ended normally, reading the names from a normalized copy of the caller's DriverFileSet.
 */
#include "setup/wizard/usb_devices.h"

#include "platform/text/case_fold.h"
#include "platform/win32/last_error.h"
#include "setup/wizard/multi_string.h"
#include "setup/wizard/oem_inf.h"

#include <string>

namespace zk::setup {
namespace {

constexpr std::u16string_view kUsbPrefix = u"USB\\";

bool Absent(Text text) { return text == nullptr || *text == u'\0'; }
std::u16string_view View(Text text) { return Absent(text) ? std::u16string_view{} : std::u16string_view(text); }

// The UTF-16 text of a property buffer, up to its first NUL.
std::u16string_view TextOf(const std::vector<BYTE>& buffer) {
  const auto* units = reinterpret_cast<const char16_t*>(buffer.data());
  const std::u16string_view all(units, buffer.size() / sizeof(char16_t));
  return all.substr(0, all.find(u'\0'));
}

// An entry matches when it equals the id, or when it starts with "USB\" followed by the id,
// ignoring case; anything after that is allowed. Example: id VID_1234&PID_5678 matches the entry
// USB\VID_1234&PID_5678&REV_0100, since only the first 4 + 17 units are compared.
bool HardwareIdMatches(std::u16string_view entry, std::u16string_view id) {
  if (text::EqualsNoCase(entry, id)) return true;
  const std::size_t length = kUsbPrefix.size() + id.size();
  if (entry.size() < length) return false;
  return text::EqualsNoCase(entry.substr(0, kUsbPrefix.size()), kUsbPrefix) &&
         text::EqualsNoCase(entry.substr(kUsbPrefix.size(), id.size()), id);
}

// Destroys a device list on every path.
class DeviceList {
 public:
  DeviceList(const GUID* setupClass, const WCHAR* enumerator, DWORD flags)
      : list_(SetupDiGetClassDevsW(setupClass, enumerator, nullptr, flags)) {}
  ~DeviceList() {
    if (Valid()) SetupDiDestroyDeviceInfoList(list_);
  }
  DeviceList(const DeviceList&) = delete;
  DeviceList& operator=(const DeviceList&) = delete;
  bool Valid() const { return list_ != INVALID_HANDLE_VALUE && list_ != nullptr; }
  HDEVINFO Get() const { return list_; }

 private:
  HDEVINFO list_;
};

// Deletes the bare name of folder\name from the drivers folder.
int DeleteDriverFile(std::u16string_view drivers, std::u16string_view folder, std::u16string_view name,
                     DeleteOptions options) {
  const auto joined = JoinPath(folder, name);
  // When the two cannot be joined, an empty folder falls back to the name alone and any other
  // folder gives 0. Only the file-name part is deleted, always from the drivers folder.
  if (!joined) return folder.empty() ? DeleteFromFolder(drivers, FileNamePart(name), options) : 0;
  return DeleteFromFolder(drivers, FileNamePart(*joined), options);
}

}  // namespace

void NormalizeFileSet(DriverFileSet& files) {
  for (Text* text : {&files.sourceFolder, &files.driverFile, &files.infFile, &files.dependFolder, &files.dependFiles}) {
    if (Absent(*text)) *text = nullptr;
  }
}

std::optional<std::vector<BYTE>> GetDeviceProperty(HDEVINFO list, SP_DEVINFO_DATA& device, DWORD property) {
  DWORD size = 0;
  // The sizing call must fail with ERROR_INSUFFICIENT_BUFFER; a success with no buffer, or any
  // other error, yields nullopt.
  if (SetupDiGetDeviceRegistryPropertyW(list, &device, property, nullptr, nullptr, 0, &size) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return std::nullopt;
  }
  std::vector<BYTE> buffer(size, 0);
  if (!SetupDiGetDeviceRegistryPropertyW(list, &device, property, nullptr, buffer.data(), size, &size)) {
    return std::nullopt;
  }
  return buffer;
}

int DeviceMatches(HDEVINFO list, SP_DEVINFO_DATA& device, std::u16string_view description,
                  std::u16string_view hardwareId) {
  int result = 0;
  if (!description.empty()) {
    const auto desc = GetDeviceProperty(list, device, SPDRP_DEVICEDESC);
    result = desc && text::EqualsNoCase(TextOf(*desc), description) ? 1 : 0;
  }
  // With a hardware id given, the description result is discarded and the id alone decides; with
  // both texts empty the result is 0.
  if (hardwareId.empty()) return result;
  const auto ids = GetDeviceProperty(list, device, SPDRP_HARDWAREID);
  if (!ids) return 0;
  const auto* units = reinterpret_cast<const char16_t*>(ids->data());
  for (const auto entry : MultiStringNames(std::u16string_view(units, ids->size() / sizeof(char16_t)))) {
    if (HardwareIdMatches(entry, hardwareId)) return 1;
  }
  return 0;
}

int FindDevice(std::u16string_view description, std::u16string_view hardwareId, DWORD flags, const GUID* setupClass,
               const WCHAR* enumerator) {
  const DeviceList list(setupClass, enumerator, flags);
  if (!list.Valid()) return 0;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(list.Get(), index, &device); ++index) {
    // Each text is tested in its own call, so with both given a device must pass both; an empty
    // description passes every device.
    const bool describedAs = description.empty() || DeviceMatches(list.Get(), device, description, {}) == 1;
    const bool identified = hardwareId.empty() ? describedAs : DeviceMatches(list.Get(), device, {}, hardwareId) == 1;
    if (describedAs && identified) return 1;
  }
  return 0;
}

int IsUsbDevicePresent(std::u16string_view description, std::u16string_view hardwareId, int allClasses) {
  if (allClasses == 1) return FindDevice(description, hardwareId, DIGCF_PRESENT | DIGCF_ALLCLASSES, nullptr, nullptr);
  return FindDevice(description, hardwareId, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE, &GUID_DEVINTERFACE_USB_DEVICE,
                    nullptr);
}

int RemoveUsbDevices(std::u16string_view description, const DriverFileSet* files, std::u16string_view hardwareId,
                     DeleteOptions options, int allClasses) {
  int result = 1;
  {
    // Unlike IsUsbDevicePresent the list omits DIGCF_PRESENT, so nodes of unplugged devices go
    // too. The block ends the list before any file is touched.
    const DeviceList list(allClasses == 1 ? nullptr : &GUID_DEVINTERFACE_USB_DEVICE, nullptr,
                          allClasses == 1 ? DIGCF_ALLCLASSES : DIGCF_DEVICEINTERFACE);
    if (!list.Valid()) return 0;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    DWORD index = 0;
    for (; SetupDiEnumDeviceInfo(list.Get(), index, &device); ++index) {
      // With both texts passed, a given hardware id overrides the description here. A failed
      // removal clears the result, but the walk goes on.
      if (DeviceMatches(list.Get(), device, description, hardwareId) == 1 &&
          !SetupDiRemoveDevice(list.Get(), &device)) {
        result = 0;
      }
    }
    // The walk stops at the first enumeration failure; anything but running out of items counts as
    // failure.
    if (GetLastError() != ERROR_NO_MORE_ITEMS) result = 0;
  }
  if (result != 1 || files == nullptr) return result;
  DriverFileSet set = *files;
  NormalizeFileSet(set);
  const auto drivers = GetDriversFolder();
  if (!drivers) return 0;
  const std::u16string_view source = View(set.sourceFolder);
  // The driver file's result is assigned and each dependent file's is ANDed in, so any failure
  // gives 0. Dependent files come from dependFolder, else from the source folder.
  if (set.driverFile != nullptr) result = DeleteDriverFile(*drivers, source, View(set.driverFile), options);
  if (set.dependFiles != nullptr) {
    const std::u16string_view dependFolder = set.dependFolder != nullptr ? View(set.dependFolder) : source;
    for (const auto name : MultiStringNames(set.dependFiles)) {
      result &= DeleteDriverFile(*drivers, dependFolder, name, options);
    }
  }
  if ((options & kRemoveOemInf) == 0) return result;
  // With kRemoveOemInf asked but no INF named, the result is 0 even though the files were deleted.
  if (set.infFile == nullptr) return 0;
  const auto inf = JoinPath(source, View(set.infFile));
  return inf ? RemoveOemInfCopies(*inf) : 0;
}

}  // namespace zk::setup
