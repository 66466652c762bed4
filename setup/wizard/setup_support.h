// The wizard's binding of the setup-support library: loaded by absolute path
// from the wizard library's folder, all 58 ordinals bound or none, and one
// wrapper per ordinal that passes its arguments unchanged and answers 0
// while its ordinal is not bound.
#pragma once

#include "platform/loader/loader.h"
#include "setup/wizard/setup_support_calls.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zk::setup {

// The entry's message when the library cannot be bound.
inline constexpr int kMessageNoSupportLibrary = 203;

class SetupSupportLibrary {
 public:
  SetupSupportLibrary() = default;
  ~SetupSupportLibrary() { Unload(); }
  SetupSupportLibrary(const SetupSupportLibrary&) = delete;
  SetupSupportLibrary& operator=(const SetupSupportLibrary&) = delete;

  // `wizardPath`: the wizard library's Windows path; the library is the
  // product's setup-support file beside it. False, with nothing kept, when
  // the library is missing or lacks an ordinal, or when the joined path does
  // not fit its field.
  bool Load(std::u16string_view wizardPath);
  // The same for the build whose support library is `libraryName` (without
  // ".DLL"): the x86 build binds its own.
  bool Load(std::u16string_view wizardPath, std::u16string_view libraryName);
  void Unload();
  bool Loaded() const { return module_ != nullptr; }
  // The bound address, null when not bound.
  FARPROC Find(std::uint16_t ordinal) const;

  std::int32_t GetOsCode() const;
  std::uint32_t GetLastStatus(std::int32_t* detail) const;
  std::int32_t CheckEnvironment() const;
  std::int32_t RestartWindows() const;
  std::int32_t AddDriver(Text name, const DriverRecord* record, std::int32_t flags, std::int32_t reserved,
                         std::int32_t osCode) const;
  std::int32_t DeleteDriver(Text name, const DriverRecord* record, std::uint32_t flags, std::int32_t osCode) const;
  std::int32_t IsDriverInstalled(Text name, std::int32_t osCode) const;
  std::int32_t EnumDriverPrinters(Text driver, char16_t* buffer, std::uint32_t* size) const;
  std::int32_t CheckPrinterName(Text name) const;
  std::int32_t AddPrinter(Text printer, Text driver, Text port, Text reserved1, Text share, Text reserved2,
                          std::uint32_t flags) const;
  std::int32_t AddPrinterWithProcessor(Text printer, const PrinterSetupRecord* record, std::int32_t reserved,
                                       std::uint32_t flags) const;
  std::int32_t EnumPorts(Text monitor, char16_t* buffer, std::uint32_t* size) const;
  std::int32_t CreateMonitorPort(void* window, Text monitor, char16_t* port) const;
  std::int32_t EnumPortMonitors(char16_t* buffer, std::uint32_t* size) const;
  std::int32_t GetPortMonitor(Text port, char16_t* buffer, std::uint32_t* size) const;
  std::int32_t IsMonitorInstalled(Text name, std::int32_t reserved) const;
  std::int32_t AddMonitor(Text name, const FileListRecord* record, std::int32_t flags, std::int32_t* restart) const;
  std::int32_t DeleteMonitor(Text name, const FileListRecord* record, std::uint32_t flags) const;
  std::int32_t StageDeviceDriver(Text name, const FileListRecord* record, Text ids, std::int32_t flags,
                                 std::int32_t reserved) const;
  std::int32_t InstallDeviceDriver(Text name, const FileListRecord* record, Text ids, std::int32_t flags,
                                   std::int32_t reserved) const;
  std::int32_t AddPrintProcessor(Text name, const ProcessorRecord* record, std::int32_t flags,
                                 std::int32_t reserved) const;
  std::int32_t DeletePrintProcessor(Text name, const ProcessorRecord* record, std::int32_t flags) const;
  std::int32_t EnumDatatypes(Text processor, char16_t* buffer, std::uint32_t* size) const;
  std::int32_t IsShareNameUsed(Text share, std::int32_t reserved) const;
  std::int32_t NotifySystemFolder(Text folder, std::int32_t bufferBytes) const;
  std::int32_t IsPrinterBusy(Text printer, std::int32_t* busy) const;
  std::int32_t ServiceState(Text service, std::int32_t mode) const;
  std::int32_t StopService(Text service) const;
  std::int32_t StartService(Text service) const;
  std::int32_t EnumDependentServices(Text service, std::int32_t* count, char16_t** list,
                                     std::int32_t reserved) const;
  std::int32_t QueryMonitorFile(Text monitor, std::int32_t mode, Text file, char16_t* path) const;
  std::int32_t UpdateMonitorFile(Text monitor, const FileListRecord* record, std::uint32_t flags) const;
  std::int32_t FreeList(char16_t* list) const;
  std::int32_t IsMetadataSupported() const;
  std::int32_t IsMetadataInstalled(Text file, Text locale) const;
  std::int32_t InstallMetadata(const MetadataRecord* record, std::int32_t flags, std::int32_t* restart) const;
  std::int32_t RemoveMetadata(const MetadataRecord* record, std::int32_t flags) const;
  std::int32_t RemoveDevices(Text id, std::int32_t byHardwareId, std::int32_t reserved) const;
  // The ordinals no page reaches.
  std::int32_t Reserved(std::uint16_t ordinal, std::uintptr_t a = 0, std::uintptr_t b = 0, std::uintptr_t c = 0,
                        std::uintptr_t d = 0) const;

 private:
  template <class Fn, class... Args>
  std::int32_t Call(std::uint16_t ordinal, Args... args) const {
    const FARPROC address = Find(ordinal);
    if (address == nullptr) return 0;
    return static_cast<std::int32_t>(reinterpret_cast<Fn>(address)(args...));
  }

  HMODULE module_ = nullptr;
  std::array<FARPROC, 104> bound_{};
};

}  // namespace zk::setup
