// Device drivers, devices and device metadata: ordinals 52
// StageDeviceDriver, 53 InstallDeviceDriver, 92 IsMetadataSupported, 93
// IsMetadataInstalled, 94 InstallMetadata, 95 RemoveMetadata and 103
// RemoveDevices, over the sysroot's device database and driver store.
//
// Staging copies the driver's files into the drivers folder and its INF into
// the driver store (oemNN.inf with its .pnf). Installing also binds every
// present device whose hardware ids match to that INF, under the entry's
// display name. Device ids match as the wizard matches them: equal, or
// "USB\" followed by the id at the start of a hardware id, case ignored.
// Metadata packages live in the metadata store, one folder per locale.
#include "platform/devices/device_database.h"
#include "platform/loader/ordinal_export.h"
#include "platform/setupapi/setupapi.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/limits.h"
#include "setup/wizard/os_names.h"
#include "setup/wizard/setup_info.h"
#include "setup/wizard/setup_support_calls.h"
#include "tools/outsidelibs/setupsupport/support_calls.h"
#include "tools/outsidelibs/setupsupport/support_files.h"
#include "tools/outsidelibs/setupsupport/support_status.h"

#include <algorithm>

using namespace zk::setupsupport;
using zk::setup::FileListRecord;
using zk::setup::MetadataRecord;
namespace text = zk::text;

namespace {

constexpr std::u16string_view kMetadataStore = u"C:\\ProgramData\\Microsoft\\Windows\\DeviceMetadataStore";
// Device metadata came with Windows 7.
constexpr int kFirstMetadataOsNumber = 14;


bool IdMatches(const std::vector<std::u16string>& hardwareIds, std::u16string_view id) {
  const std::u16string usb = u"USB\\" + std::u16string(id);
  return std::any_of(hardwareIds.begin(), hardwareIds.end(), [&](const std::u16string& hardwareId) {
    return text::EqualsNoCase(hardwareId, id) ||
           (hardwareId.size() >= usb.size() && text::EqualsNoCase(std::u16string_view(hardwareId).substr(0, usb.size()), usb));
  });
}

std::vector<zk::devices::DeviceNode> MatchingNodes(std::u16string_view ids, bool presentOnly) {
  std::vector<zk::devices::DeviceNode> nodes;
  for (auto& node : zk::devices::Nodes()) {
    if ((!presentOnly || node.present) && IdMatches(node.hardwareIds, ids)) nodes.push_back(std::move(node));
  }
  return nodes;
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  return path + std::u16string(name);
}

// The service a kernel driver file runs as: its name without extension.
std::u16string ServiceOf(std::u16string_view driverFile) {
  const auto dot = driverFile.rfind(u'.');
  return std::u16string(driverFile.substr(0, dot));
}

// Copies the files and stores the INF. The stored INF's bare name, or
// none with the status set; `alreadyStored` tells a reused one.
std::optional<std::u16string> Stage(const FileListRecord& record, bool& alreadyStored) {
  alreadyStored = false;
  if (View(record.mainFile).empty() || View(record.infFile).empty()) {
    Fail(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  unsigned long error = 0;
  const std::u16string drivers = zk::sysroot::KernelDriverDirectory();
  if (!CopyInto(View(record.sourceFolder), View(record.mainFile), drivers, error)) {
    Fail(error);
    return std::nullopt;
  }
  const auto folder = View(record.dependFolder).empty() ? View(record.sourceFolder) : View(record.dependFolder);
  for (const auto& depend : Names(record.dependFiles)) {
    if (!CopyInto(folder, depend, drivers, error)) {
      Fail(error);
      return std::nullopt;
    }
  }
  if (!zk::setup::IsBareFileName(View(record.infFile))) {
    Fail(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  const std::u16string source = JoinPath(View(record.sourceFolder), View(record.infFile));
  WCHAR stored[MAX_PATH] = {};
  WCHAR* namePart = nullptr;
  if (!SetupCopyOEMInfW(source.c_str(), nullptr, SPOST_PATH, SP_COPY_NOOVERWRITE, stored, MAX_PATH, nullptr,
                        &namePart)) {
    if (GetLastError() != ERROR_FILE_EXISTS || namePart == nullptr) {
      Fail(GetLastError());
      return std::nullopt;
    }
    alreadyStored = true;
  }
  return std::u16string(namePart != nullptr ? namePart : stored);
}

std::int32_t Bind(std::u16string_view name, const FileListRecord& record, std::u16string_view ids,
                  const std::u16string& inf) {
  const auto nodes = MatchingNodes(ids, true);
  if (nodes.empty()) return Fail(ERROR_NO_SUCH_DEVINST);
  for (const auto& node : nodes) {
    if (!zk::devices::BindDriver(node.instanceId, inf, ServiceOf(View(record.mainFile)), name)) {
      return Fail(ERROR_NO_SUCH_DEVINST);
    }
  }
  return Succeed();
}

std::optional<std::u16string> MetadataFolder(Text locale) {
  if (View(locale).empty()) return std::u16string(kMetadataStore);
  if (!zk::setup::IsBareFileName(View(locale))) return std::nullopt;
  return JoinPath(kMetadataStore, View(locale));
}

}  // namespace

extern "C" {

// Details on success: 9 when a device with the ids is present but not yet
// bound to this driver (install it with ordinal 53). A package the store
// already holds fails with ERROR_FILE_EXISTS and detail 8.
std::int32_t StageDeviceDriver(Text name, const FileListRecord* record, Text ids, std::int32_t /*flags*/,
                               std::int32_t /*reserved*/) {
  if (const auto fault = Enter(52)) return 0;
  if (View(name).empty() || record == nullptr || View(ids).empty()) return Fail(ERROR_INVALID_PARAMETER);
  bool alreadyStored = false;
  const auto inf = Stage(*record, alreadyStored);
  if (!inf) return 0;
  const auto present = MatchingNodes(View(ids), true);
  const bool unbound = std::any_of(present.begin(), present.end(),
                                   [&](const auto& node) { return !text::EqualsNoCase(node.infPath, *inf); });
  if (alreadyStored) return Fail(ERROR_FILE_EXISTS, zk::setup::detail::kAlreadyStaged);
  return Succeed(unbound ? zk::setup::detail::kDevicePresentWithoutDriver : zk::setup::detail::kNone);
}
ZK_ORDINAL_EXPORT(52, StageDeviceDriver);

std::int32_t InstallDeviceDriver(Text name, const FileListRecord* record, Text ids, std::int32_t /*flags*/,
                                 std::int32_t /*reserved*/) {
  if (const auto fault = Enter(53)) return 0;
  if (View(name).empty() || record == nullptr || View(ids).empty()) return Fail(ERROR_INVALID_PARAMETER);
  bool alreadyStored = false;
  const auto inf = Stage(*record, alreadyStored);
  if (!inf) return 0;
  return Bind(View(name), *record, View(ids), *inf);
}
ZK_ORDINAL_EXPORT(53, InstallDeviceDriver);

std::int32_t IsMetadataSupported() {
  if (const auto fault = Enter(92)) return 0;
  return zk::setup::OsNumber(static_cast<std::uint32_t>(RunningOsCode())) >= kFirstMetadataOsNumber
             ? Succeed()
             : Fail(ERROR_NOT_SUPPORTED);
}
ZK_ORDINAL_EXPORT(92, IsMetadataSupported);

std::int32_t IsMetadataInstalled(Text file, Text locale) {
  if (const auto fault = Enter(93)) return 0;
  const auto folder = MetadataFolder(locale);
  if (!folder || View(file).empty()) return Fail(ERROR_INVALID_PARAMETER);
  return FileExists(*folder, View(file)) ? Succeed() : Fail(ERROR_FILE_NOT_FOUND);
}
ZK_ORDINAL_EXPORT(93, IsMetadataInstalled);

// Copies the package from its folder and its dependent files from the
// model's folder into the store's locale folder; no restart is needed.
std::int32_t InstallMetadata(const MetadataRecord* record, std::int32_t /*flags*/, std::int32_t* restart) {
  if (restart != nullptr) *restart = 0;
  if (const auto fault = Enter(94)) return 0;
  if (record == nullptr || View(record->metadataFile).empty()) return Fail(ERROR_INVALID_PARAMETER);
  const auto folder = MetadataFolder(record->localeCode);
  if (!folder) return Fail(ERROR_INVALID_PARAMETER);
  unsigned long error = 0;
  if (!CopyInto(View(record->metadataFolder), View(record->metadataFile), *folder, error)) return Fail(error);
  for (const auto& depend : Names(record->dependFiles)) {
    if (!CopyInto(View(record->sourceFolder), depend, *folder, error)) return Fail(error);
  }
  return Succeed();
}
ZK_ORDINAL_EXPORT(94, InstallMetadata);

std::int32_t RemoveMetadata(const MetadataRecord* record, std::int32_t /*flags*/) {
  if (const auto fault = Enter(95)) return 0;
  if (record == nullptr || View(record->metadataFile).empty()) return Fail(ERROR_INVALID_PARAMETER);
  const auto folder = MetadataFolder(record->localeCode);
  if (!folder) return Fail(ERROR_INVALID_PARAMETER);
  if (!FileExists(*folder, View(record->metadataFile))) return Fail(ERROR_FILE_NOT_FOUND);
  bool removed = DeleteFrom(*folder, View(record->metadataFile));
  for (const auto& depend : Names(record->dependFiles)) removed = DeleteFrom(*folder, depend) && removed;
  return removed ? Succeed() : Fail(ERROR_ACCESS_DENIED);
}
ZK_ORDINAL_EXPORT(95, RemoveMetadata);

// byHardwareId 1: the nodes whose hardware ids match `id`; 0: the node
// whose instance id is `id`. Present or not. 1 when one was removed.
std::int32_t RemoveDevices(Text id, std::int32_t byHardwareId, std::int32_t /*reserved*/) {
  if (const auto fault = Enter(103)) return 0;
  if (View(id).empty()) return Fail(ERROR_INVALID_PARAMETER);
  int removed = 0;
  for (const auto& node : zk::devices::Nodes()) {
    const bool matches = byHardwareId == 1 ? IdMatches(node.hardwareIds, View(id))
                                           : text::EqualsNoCase(node.instanceId, View(id));
    if (matches && zk::devices::Remove(node.instanceId)) ++removed;
  }
  return removed > 0 ? Succeed() : Fail(ERROR_NO_SUCH_DEVINST);
}
ZK_ORDINAL_EXPORT(103, RemoveDevices);

}  // extern "C"
