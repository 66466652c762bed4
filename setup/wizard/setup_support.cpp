/*
 * Binds the setup-support DLL that sits beside the wizard library and exposes each of its ordinals
 * as a typed wrapper. Load joins the wizard's folder with the library name, loads the module and
 * resolves every ordinal of kSetupSupportOrdinals into a local table. That table replaces bound_
 * only when all of them resolve, so the object is either fully bound or empty. Every wrapper goes
 * through Call, which looks the ordinal up with Find, casts the address to the ordinal's function
 * shape and forwards the arguments; an unbound ordinal answers 0 without a call. Unload runs from
 * the destructor and at the start of each Load, and it clears the table before releasing the
 * module.
 */
#include "setup/wizard/setup_support.h"

#include "product/product_build.h"
#include "setup/wizard/profile_reader.h"

#include <algorithm>
#include <iterator>

namespace zk::setup {

// Uses the x64 setup-support file named by the current product build; a caller that needs another
// library passes its name to the two-argument overload.
bool SetupSupportLibrary::Load(std::u16string_view wizardPath) {
  return Load(wizardPath, product::CurrentBuild().files.setupSupportX64);
}

// Unloading first means a failed call leaves the object unloaded, even if an earlier Load had
// succeeded.
bool SetupSupportLibrary::Load(std::u16string_view wizardPath, std::u16string_view libraryName) {
  Unload();
  const auto slash = wizardPath.find_last_of(u'\\');
  if (slash == std::u16string_view::npos) return false;
  std::u16string path(wizardPath.substr(0, slash + 1));
  path += libraryName;
  path += u".DLL";
  // A joined path longer than kPathChars characters is refused before any load is tried.
  if (path.size() > kPathChars) return false;
  const HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) return false;
  // The table is indexed directly by ordinal, so it needs one slot more than the highest ordinal,
  // 103; filling a local copy keeps bound_ untouched until every ordinal has resolved.
  std::array<FARPROC, 104> bound{};
  for (const std::uint16_t ordinal : kSetupSupportOrdinals) {
    bound[ordinal] = GetProcAddressByOrdinal(module, ordinal);
    // One missing export refuses the whole library: the module is released and bound_ stays as
    // Unload cleared it.
    if (bound[ordinal] == nullptr) {
      FreeLibrary(module);
      return false;
    }
  }
  module_ = module;
  bound_ = bound;
  return true;
}

void SetupSupportLibrary::Unload() {
  // Addresses are cleared before the module is freed, so no wrapper can reach code of a released
  // module; a second call is harmless because module_ is nulled.
  bound_.fill(nullptr);
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
}

FARPROC SetupSupportLibrary::Find(std::uint16_t ordinal) const {
  // Ordinals beyond the table answer null like unbound ones, and Call turns that into a 0 result.
  return ordinal < bound_.size() ? bound_[ordinal] : nullptr;
}

// A 0 from any wrapper is either the library's failure answer or an unbound ordinal; Loaded tells
// the two apart.
std::int32_t SetupSupportLibrary::GetOsCode() const { return Call<GetOsCodeFn>(1); }
std::uint32_t SetupSupportLibrary::GetLastStatus(std::int32_t* detail) const {
  // Call narrows the result to int32; converting it back gives the caller the unsigned error value
  // the library returned.
  return static_cast<std::uint32_t>(Call<GetLastStatusFn>(2, detail));
}
std::int32_t SetupSupportLibrary::CheckEnvironment() const { return Call<CheckEnvironmentFn>(3); }
std::int32_t SetupSupportLibrary::RestartWindows() const { return Call<RestartWindowsFn>(4); }
std::int32_t SetupSupportLibrary::AddDriver(Text name, const DriverRecord* record, std::int32_t flags,
                                            std::int32_t reserved, std::int32_t osCode) const {
  return Call<AddDriverFn>(11, name, record, flags, reserved, osCode);
}
std::int32_t SetupSupportLibrary::DeleteDriver(Text name, const DriverRecord* record, std::uint32_t flags,
                                               std::int32_t osCode) const {
  return Call<DeleteDriverFn>(12, name, record, flags, osCode);
}
std::int32_t SetupSupportLibrary::IsDriverInstalled(Text name, std::int32_t osCode) const {
  return Call<IsDriverInstalledFn>(13, name, osCode);
}
std::int32_t SetupSupportLibrary::EnumDriverPrinters(Text driver, char16_t* buffer, std::uint32_t* size) const {
  return Call<EnumFn>(21, driver, buffer, size);
}
std::int32_t SetupSupportLibrary::CheckPrinterName(Text name) const { return Call<CheckPrinterNameFn>(22, name); }
std::int32_t SetupSupportLibrary::AddPrinter(Text printer, Text driver, Text port, Text reserved1, Text share,
                                             Text reserved2, std::uint32_t flags) const {
  return Call<AddPrinterFn>(23, printer, driver, port, reserved1, share, reserved2, flags);
}
std::int32_t SetupSupportLibrary::AddPrinterWithProcessor(Text printer, const PrinterSetupRecord* record,
                                                          std::int32_t reserved, std::uint32_t flags) const {
  return Call<AddPrinterWithProcessorFn>(24, printer, record, reserved, flags);
}
std::int32_t SetupSupportLibrary::EnumPorts(Text monitor, char16_t* buffer, std::uint32_t* size) const {
  return Call<EnumFn>(31, monitor, buffer, size);
}
std::int32_t SetupSupportLibrary::CreateMonitorPort(void* window, Text monitor, char16_t* port) const {
  return Call<CreateMonitorPortFn>(33, window, monitor, port);
}
std::int32_t SetupSupportLibrary::EnumPortMonitors(char16_t* buffer, std::uint32_t* size) const {
  return Call<EnumPortMonitorsFn>(41, buffer, size);
}
std::int32_t SetupSupportLibrary::GetPortMonitor(Text port, char16_t* buffer, std::uint32_t* size) const {
  return Call<EnumFn>(42, port, buffer, size);
}
std::int32_t SetupSupportLibrary::IsMonitorInstalled(Text name, std::int32_t reserved) const {
  return Call<IsMonitorInstalledFn>(43, name, reserved);
}
std::int32_t SetupSupportLibrary::AddMonitor(Text name, const FileListRecord* record, std::int32_t flags,
                                             std::int32_t* restart) const {
  return Call<AddMonitorFn>(44, name, record, flags, restart);
}
std::int32_t SetupSupportLibrary::DeleteMonitor(Text name, const FileListRecord* record, std::uint32_t flags) const {
  return Call<DeleteMonitorFn>(45, name, record, flags);
}
// Staging (52) and installing (104, ordinal 53) share DeviceDriverFn and differ only in the
// ordinal called.
std::int32_t SetupSupportLibrary::StageDeviceDriver(Text name, const FileListRecord* record, Text ids,
                                                    std::int32_t flags, std::int32_t reserved) const {
  return Call<DeviceDriverFn>(52, name, record, ids, flags, reserved);
}
std::int32_t SetupSupportLibrary::InstallDeviceDriver(Text name, const FileListRecord* record, Text ids,
                                                      std::int32_t flags, std::int32_t reserved) const {
  return Call<DeviceDriverFn>(53, name, record, ids, flags, reserved);
}
std::int32_t SetupSupportLibrary::AddPrintProcessor(Text name, const ProcessorRecord* record, std::int32_t flags,
                                                    std::int32_t reserved) const {
  return Call<AddPrintProcessorFn>(65, name, record, flags, reserved);
}
std::int32_t SetupSupportLibrary::DeletePrintProcessor(Text name, const ProcessorRecord* record,
                                                       std::int32_t flags) const {
  return Call<DeletePrintProcessorFn>(66, name, record, flags);
}
std::int32_t SetupSupportLibrary::EnumDatatypes(Text processor, char16_t* buffer, std::uint32_t* size) const {
  return Call<EnumFn>(67, processor, buffer, size);
}
std::int32_t SetupSupportLibrary::IsShareNameUsed(Text share, std::int32_t reserved) const {
  return Call<IsShareNameUsedFn>(71, share, reserved);
}
std::int32_t SetupSupportLibrary::NotifySystemFolder(Text folder, std::int32_t bufferBytes) const {
  return Call<NotifySystemFolderFn>(72, folder, bufferBytes);
}
std::int32_t SetupSupportLibrary::IsPrinterBusy(Text printer, std::int32_t* busy) const {
  return Call<IsPrinterBusyFn>(73, printer, busy);
}
std::int32_t SetupSupportLibrary::ServiceState(Text service, std::int32_t mode) const {
  return Call<ServiceStateFn>(77, service, mode);
}
// Stop (78) and start (79) share ServiceControlFn and differ only in the ordinal called.
std::int32_t SetupSupportLibrary::StopService(Text service) const { return Call<ServiceControlFn>(78, service); }
std::int32_t SetupSupportLibrary::StartService(Text service) const { return Call<ServiceControlFn>(79, service); }
// The list the library allocates can be released through FreeList only while the library stays
// loaded: after Unload, FreeList answers 0 without calling.
std::int32_t SetupSupportLibrary::EnumDependentServices(Text service, std::int32_t* count, char16_t** list,
                                                        std::int32_t reserved) const {
  return Call<EnumDependentServicesFn>(80, service, count, list, reserved);
}
std::int32_t SetupSupportLibrary::QueryMonitorFile(Text monitor, std::int32_t mode, Text file,
                                                   char16_t* path) const {
  return Call<QueryMonitorFileFn>(81, monitor, mode, file, path);
}
std::int32_t SetupSupportLibrary::UpdateMonitorFile(Text monitor, const FileListRecord* record,
                                                    std::uint32_t flags) const {
  return Call<UpdateMonitorFileFn>(83, monitor, record, flags);
}
std::int32_t SetupSupportLibrary::FreeList(char16_t* list) const { return Call<FreeListFn>(91, list); }
std::int32_t SetupSupportLibrary::IsMetadataSupported() const { return Call<IsMetadataSupportedFn>(92); }
std::int32_t SetupSupportLibrary::IsMetadataInstalled(Text file, Text locale) const {
  return Call<IsMetadataInstalledFn>(93, file, locale);
}
std::int32_t SetupSupportLibrary::InstallMetadata(const MetadataRecord* record, std::int32_t flags,
                                                  std::int32_t* restart) const {
  return Call<InstallMetadataFn>(94, record, flags, restart);
}
std::int32_t SetupSupportLibrary::RemoveMetadata(const MetadataRecord* record, std::int32_t flags) const {
  return Call<RemoveMetadataFn>(95, record, flags);
}
std::int32_t SetupSupportLibrary::RemoveDevices(Text id, std::int32_t byHardwareId, std::int32_t reserved) const {
  return Call<RemoveDevicesFn>(103, id, byHardwareId, reserved);
}
std::int32_t SetupSupportLibrary::Reserved(std::uint16_t ordinal, std::uintptr_t a, std::uintptr_t b,
                                           std::uintptr_t c, std::uintptr_t d) const {
  // Only those ordinals have this shape.
  if (std::find(std::begin(kReservedOrdinals), std::end(kReservedOrdinals), ordinal) == std::end(kReservedOrdinals)) {
    // For example, Reserved(11) answers 0 here instead of calling AddDriver's entry with four
    // integers.
    return 0;
  }
  // All four arguments are passed even when the caller gave fewer, because the declaration
  // defaults them to 0.
  return Call<ReservedFn>(ordinal, a, b, c, d);
}

}  // namespace zk::setup
