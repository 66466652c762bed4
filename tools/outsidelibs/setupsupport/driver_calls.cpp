// Printer drivers: ordinals 11 AddDriver, 12 DeleteDriver, 13
// IsDriverInstalled and 21 EnumDriverPrinters, on the spooler stand-in's
// drivers and the x64 version-3 driver folder.
#include "platform/loader/ordinal_export.h"
#include "platform/registry/registry.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "tools/outsidelibs/setupsupport/spooler_service.h"
#include "tools/outsidelibs/setupsupport/support_calls.h"
#include "tools/outsidelibs/setupsupport/support_files.h"
#include "tools/outsidelibs/setupsupport/support_status.h"

#include <algorithm>

using namespace zk::setupsupport;
namespace setup = zk::setup;
namespace spooler = zk::spooler;
namespace sysroot = zk::sysroot;
namespace text = zk::text;
using zk::setup::DriverRecord;

namespace zk::setupsupport {

// Every printer whose recorded driver equals `driver`, case ignored, in ListPrinters order. A
// printer that cannot be read, or has no driver, is skipped. DeleteDriver uses this list to refuse
// or carry out a delete, and ordinal 21 returns it as its answer.
std::vector<std::u16string> PrintersOfDriver(std::u16string_view driver) {
  std::vector<std::u16string> printers;
  for (const auto& name : spooler::ListPrinters()) {
    const auto printer = spooler::ReadPrinter(name);
    if (printer && printer->driver && text::EqualsNoCase(*printer->driver, driver)) printers.push_back(name);
  }
  return printers;
}

// Code 0 stands for the running system. So only a nonzero code whose environment differs from the
// running one counts as other. AddDriver then fails with ERROR_INVALID_ENVIRONMENT, while
// DeleteDriver and IsDriverInstalled fail with ERROR_UNKNOWN_PRINTER_DRIVER.
bool OtherOsCode(std::int32_t osCode) {
  if (osCode == 0) return false;
  return !SameEnvironmentAsRunning(osCode);
}

}  // namespace zk::setupsupport

namespace {

// The files a driver record names, in the folder they come from.
struct SourcedFile {
  // A view, not a copy, so the record's folder text must stay alive while the list is in use.
  std::u16string_view folder;
  std::u16string name;
};

// Model-folder files come first, each only when named, in this order: driver, graphics, user
// interface, user mode, data, help, INF. Every depend file follows, taken from the depend folder,
// or from the model folder when the depend folder is empty.
std::vector<SourcedFile> DriverFiles(const DriverRecord& r) {
  std::vector<SourcedFile> files;
  const std::u16string_view model = View(r.modelFolder);
  for (Text name : {r.driverFile, r.graphicsFile, r.userInterfaceFile, r.userModeFile, r.dataFile, r.helpFile,
                    r.infFile}) {
    if (!View(name).empty()) files.push_back({model, std::u16string(name)});
  }
  const std::u16string_view depends = View(r.dependFolder).empty() ? model : View(r.dependFolder);
  for (auto& name : Names(r.dependFiles)) files.push_back({depends, std::move(name)});
  return files;
}

}  // namespace

extern "C" {

std::int32_t AddDriver(Text name, const DriverRecord* record, std::int32_t /*flags*/, std::int32_t /*reserved*/,
                       std::int32_t osCode) {
  // When Enter reports a fault for this ordinal, the call returns 0 at once, before the spooler or
  // any argument is checked.
  if (const auto fault = Enter(11)) return 0;
  if (!SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  if (View(name).empty() || record == nullptr || View(record->driverFile).empty()) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (OtherOsCode(osCode)) return Fail(ERROR_INVALID_ENVIRONMENT);
  const std::u16string driverFolder = sysroot::DriverDirectory();
  unsigned long error = 0;
  // Files are copied before anything is registered. The first failed copy stops the call with its
  // error, and the files already copied stay in the driver folder.
  for (const auto& file : DriverFiles(*record)) {
    if (!CopyInto(file.folder, file.name, driverFolder, error)) return Fail(error);
  }
  // The language monitor's files go to the system folder.
  if (!View(record->langMonName).empty() && !View(record->langMonFile).empty()) {
    const std::u16string system = sysroot::SystemDirectory();
    if (!CopyInto(View(record->modelFolder), View(record->langMonFile), system, error)) return Fail(error);
    // The language monitor's files are copied only when both its name and its file are given. Its
    // depend files come from its own depend folder, or from the model folder when that is empty.
    const auto folder = View(record->langMonDependFolder).empty() ? View(record->modelFolder)
                                                                  : View(record->langMonDependFolder);
    for (const auto& depend : Names(record->langMonDependFiles)) {
      if (!CopyInto(folder, depend, system, error)) return Fail(error);
    }
  }
  // The registration lists the driver, data, config (the user interface file), help and monitor.
  // Graphics, user-mode and INF files go among the dependent files, except one equal to the driver
  // file with case ignored, which keeps it from being listed twice. Example: graphicsFile
  // "ZKDRV.DLL" with driverFile "zkdrv.dll" is left out of the dependent files.
  spooler::DriverSetup setup;
  setup.name = name;
  setup.driverFile = std::u16string(record->driverFile);
  if (!View(record->dataFile).empty()) setup.dataFile = std::u16string(record->dataFile);
  if (!View(record->userInterfaceFile).empty()) setup.configFile = std::u16string(record->userInterfaceFile);
  if (!View(record->helpFile).empty()) setup.helpFile = std::u16string(record->helpFile);
  if (!View(record->langMonName).empty()) setup.monitor = std::u16string(record->langMonName);
  for (Text extra : {record->graphicsFile, record->userModeFile, record->infFile}) {
    if (!View(extra).empty() && !text::EqualsNoCase(View(extra), View(record->driverFile))) {
      setup.dependentFiles.emplace_back(extra);
    }
  }
  for (auto& depend : Names(record->dependFiles)) setup.dependentFiles.push_back(std::move(depend));
  // When the spooler refuses the driver, the files copied above stay where they are.
  if (const DWORD result = spooler::AddPrinterDriver(setup); result != ERROR_SUCCESS) return Fail(result);
  return Succeed();
}
ZK_ORDINAL_EXPORT(11, AddDriver);

std::int32_t DeleteDriver(Text name, const DriverRecord* /*record*/, std::uint32_t flags, std::int32_t osCode) {
  if (const auto fault = Enter(12)) return 0;
  if (!SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  if (View(name).empty()) return Fail(ERROR_INVALID_PARAMETER);
  // A driver from another environment is reported as unknown here, not as a bad environment the
  // way AddDriver reports it.
  if (OtherOsCode(osCode)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  const auto driver = spooler::ReadDriver(View(name));
  if (!driver) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  const auto printers = PrintersOfDriver(View(name));
  // Printers that use the driver block the delete unless kDeleteDriverPrinters is set. Even then,
  // every one is checked for busy before any is deleted, so one busy printer keeps all of them.
  if (!printers.empty() && (flags & setup::kDeleteDriverPrinters) == 0) return Fail(ERROR_PRINTER_DRIVER_IN_USE);
  for (const auto& printer : printers) {
    if (PrinterBusy(printer)) return Fail(ERROR_PRINTER_DRIVER_IN_USE);
  }
  for (const auto& printer : printers) {
    // If a delete fails partway, the printers already deleted stay gone and the driver stays
    // registered.
    if (const DWORD result = spooler::DeletePrinter(printer); result != ERROR_SUCCESS) return Fail(result);
  }
  // The driver's record was read at the top, before its key is removed here. The files considered
  // for deletion come from that earlier copy.
  if (const DWORD removed = DeleteKeyTree(spooler::kDriversKeyX64, View(name)); removed != ERROR_SUCCESS) {
    return Fail(removed);
  }
  if (flags & setup::kDeleteUnusedFiles) {
    std::vector<std::u16string> files = driver->dependentFiles;
    for (const auto& file : {driver->driverFile, driver->dataFile, driver->configFile, driver->helpFile}) {
      if (file) files.push_back(*file);
    }
    std::vector<std::u16string> stillListed;
    for (const auto& other : ListDrivers()) {
      const auto record = spooler::ReadDriver(other);
      if (!record) continue;
      stillListed.insert(stillListed.end(), record->dependentFiles.begin(), record->dependentFiles.end());
      for (const auto& file : {record->driverFile, record->dataFile, record->configFile, record->helpFile}) {
        if (file) stillListed.push_back(*file);
      }
    }
    const std::u16string driverFolder = sysroot::DriverDirectory();
    // A file is deleted only when no driver that ListDrivers returns and ReadDriver can read still
    // names it, case ignored. So a file shared with another driver stays in the driver folder.
    for (const auto& file : files) {
      const bool listed = std::any_of(stillListed.begin(), stillListed.end(),
                                      [&](const auto& other) { return text::EqualsNoCase(other, file); });
      // DeleteFrom's result is ignored, so a file that cannot be removed does not fail the call.
      if (!listed) DeleteFrom(driverFolder, file);
    }
  }
  return Succeed();
}
ZK_ORDINAL_EXPORT(12, DeleteDriver);

std::int32_t IsDriverInstalled(Text name, std::int32_t osCode) {
  if (const auto fault = Enter(13)) return 0;
  if (View(name).empty()) return Fail(ERROR_INVALID_PARAMETER);
  // Another environment answers unknown even when a driver by that name exists for the running
  // one.
  if (OtherOsCode(osCode) || !spooler::ReadDriver(View(name))) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  return Succeed();
}
ZK_ORDINAL_EXPORT(13, IsDriverInstalled);

std::int32_t EnumDriverPrinters(Text driver, char16_t* buffer, std::uint32_t* size) {
  if (const auto fault = Enter(21)) return 0;
  if (View(driver).empty()) return Fail(ERROR_INVALID_PARAMETER);
  // A driver with no printers is not a failure: the empty list is passed to AnswerList the same
  // way as any other.
  return AnswerList(PrintersOfDriver(View(driver)), buffer, size);
}
ZK_ORDINAL_EXPORT(21, EnumDriverPrinters);

}  // extern "C"
