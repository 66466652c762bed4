/*
 * Removes one installed printer model: RunSequence removes its driver for the running system, then
 * its driver for the other OS versions OtherOsPairsFor lists, then its monitors with their device
 * drivers, then, when it was the only installed model, its service programs, and finally puts back
 * kept files and removes device metadata. The setup info holds a selected model, monitor and
 * device driver that each step sets before reading. ReloadSetupInfo swaps the loaded OS in place,
 * so the running system's data is loaded again afterwards. cancelled_ is set through the UI's
 * prompts and checked after each step, which then ends through Finish.
 */
#include "setup/wizard/uninstall_steps.h"

#include "platform/clock/clock.h"
#include "platform/fileapi/fileapi.h"
#include "platform/process/spawn.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/limits.h"
#include "platform/text/case_fold.h"
#include "platform/windows/property_sheet.h"
#include "setup/wizard/file_removal.h"
#include "setup/wizard/install_records.h"
#include "setup/wizard/multi_string.h"
#include "setup/wizard/os_names.h"
#include "setup/wizard/program_end.h"
#include "setup/wizard/uninstall_text_ids.h"
#include "setup/wizard/wizard_kept_files.h"
#include "setup/wizard/usb_devices.h"

#include <vector>

namespace zk::setup {
namespace {

constexpr std::uint32_t kMonitorRetryPauseMs = 2000;
// DeleteDriver (12): the driver of every version, its printers and the
// files no other driver lists.
constexpr std::uint32_t kRemoveDriverFlags = 0x20000 | kDeleteDriverPrinters | kDeleteUnusedFiles;
// DeleteMonitor (45): with its files; the retry also reaches files in use;
// the forced removal also takes a monitor a printer still uses.
constexpr std::uint32_t kRemoveMonitorFlags = 0x50000 | kDeleteMonitorFiles;
constexpr std::uint32_t kRemoveMonitorRetryFlags = kRemoveMonitorFlags | 0x4;
constexpr std::uint32_t kRemoveMonitorForcedFlags = kRemoveMonitorRetryFlags | kDeleteMonitorInUse;
// RemoveMetadata (95) for the running system.
constexpr std::int32_t kMetadataForRunningSystem = 4;
constexpr std::int32_t kByHardwareId = 1;
constexpr std::int32_t kByDeviceId = 0;
constexpr DWORD kDriverInUse = 3001;   // ERROR_PRINTER_DRIVER_IN_USE
constexpr DWORD kMonitorInUse = 3008;  // ERROR_PRINT_MONITOR_IN_USE

// Each pair is the version index and 64-bit flag for one RemoveOtherOsDriver call, made in table
// order.
constexpr OtherOsPair kOldestPairs[] = {{0, 0}};
constexpr OtherOsPair kPairsWith64[] = {{0, 0}, {2, 0}, {3, 1}};
constexpr OtherOsPair kPairs[] = {{0, 0}, {2, 0}, {3, 0}};

// The driver's files for DeleteDriver: the folder, the seven files, the
// dependent files and, for the running system, the language monitor's
// files and the hardware id; nothing else.
DriverRecord RemovalRecordOf(const SelectedModel& model, bool forRunningSystem) {
  const DriverRecord full = DriverRecordOf(model);
  DriverRecord record{};
  record.modelFolder = full.modelFolder;
  record.driverFile = full.driverFile;
  record.graphicsFile = full.graphicsFile;
  record.userInterfaceFile = full.userInterfaceFile;
  record.userModeFile = full.userModeFile;
  record.dataFile = full.dataFile;
  record.helpFile = full.helpFile;
  record.infFile = full.infFile;
  record.dependFolder = full.dependFolder;
  record.dependFiles = full.dependFiles;
  // For another OS these fields stay value-initialized, so DeleteDriver gets no language monitor
  // or hardware id.
  if (forRunningSystem) {
    record.langMonName = full.langMonName;
    record.langMonFile = full.langMonFile;
    record.langMonDependFolder = full.langMonDependFolder;
    record.langMonDependFiles = full.langMonDependFiles;
    record.hardwareId = full.hardwareId;
  }
  return record;
}

}  // namespace

// Unknown OS numbers give an empty span, so RunSequence removes no other-OS driver. Example: OS
// number 5 gives three calls, with pairs (0,0), (2,0) and (3,1).
std::span<const OtherOsPair> OtherOsPairsFor(int osNumber) {
  switch (osNumber) {
    case 4:
      return kOldestPairs;
    case 5: case 6: case 10: case 12: case 14: case 17:
      return kPairsWith64;
    case 8: case 9: case 11: case 13: case 15: case 16: case 18: case 19:
      return kPairs;
    default:
      return {};
  }
}

// Returns 0 as soon as another model with an installed driver lists a monitor of the same name,
// compared case-insensitively; models without an installed driver do not count. Example: rows 0
// and 2 both list monitor M and row 2's driver is installed, so for modelRow 0 the result is 0 and
// RemoveMonitors skips M.
int MonitorUsedElsewhere(SetupInfo& info, const SetupSupportLibrary& library, std::u16string_view monitorName,
                         int modelRow) {
  for (int i = 0; i < info.ModelCount(); ++i) {
    if (i == modelRow) continue;
    const std::u16string model(info.ModelName(i));
    if (library.IsDriverInstalled(model.c_str(), 0) != 1) continue;
    for (int j = 0; j < info.MonitorCount(i); ++j) {
      if (zk::text::EqualsNoCase(info.MonitorName(i, j), monitorName)) return 0;
    }
  }
  return 1;
}

// A model counts as installed through its driver or through any named monitor, so an install that
// left only a monitor still shows in the wizard's list.
int ModelInstalled(SetupInfo& info, const SetupSupportLibrary& library, int modelRow) {
  const std::u16string model(info.ModelName(modelRow));
  if (library.IsDriverInstalled(model.c_str(), 0) == 1) return 1;
  for (int j = 0; j < info.MonitorCount(modelRow); ++j) {
    const std::u16string monitor(info.MonitorName(modelRow, j));
    if (!monitor.empty() && library.IsMonitorInstalled(monitor.c_str(), 0) == 1) return 1;
  }
  return 0;
}

void UninstallSequence::Pause(std::uint32_t ms) { CurrentClock().Sleep(ms); }

// ConfirmCancel fills cancelled_; each caller skips its work on a nonzero value.
bool UninstallSequence::CancelConfirmed() {
  ui_.ConfirmCancel(cancelled_);
  return cancelled_ != 0;
}

void UninstallSequence::ReloadSetupInfo(std::uint32_t osCode) {
  info_.Load(osCode != 0 ? osCode : static_cast<std::uint32_t>(lib_.GetOsCode()), choices_.setupFileName);
}

int UninstallSequence::RunSequence() {
  ui_.SetButtons(0, 0);
  ui_.SetStatus(text::kUninstallPreparing);
  const int row = choices_.modelRow;
  // A failure enables Finish and returns 0 without FinishSequence's done or cancelled text.
  const auto failed = [&] {
    ui_.SetButtons(PSWIZB_FINISH, 1);
    return 0;
  };
  // The driver goes first; a failure here stops before any monitor or service is touched.
  const int driver = RemoveDriver(row);
  if (cancelled_ != 0) return Finish();
  if (driver != 1) return failed();
  // Other-OS results are not checked; only a cancel ends the loop early.
  for (const auto pair : OtherOsPairsFor(OsNumber(static_cast<std::uint32_t>(lib_.GetOsCode())))) {
    RemoveOtherOsDriver(row, pair.verIndex, pair.use64);
    if (cancelled_ != 0) break;
  }
  if (cancelled_ != 0) return Finish();
  int result = RemoveMonitors(row);
  if (cancelled_ != 0) return Finish();
  // Services are shared between models, so they are considered only when this was the last
  // installed model (count 0 or 1).
  if (choices_.installedModelCount <= 1) {
    // Combined, so a monitor that was not removed stays visible as a failure.
    result &= RemoveServices(row);
    if (cancelled_ != 0) return Finish();
  }
  // The user's files the install replaced come back where the wizard's
  // copies went.
  PutBackKeptFiles();
  // Kept files are put back before the result is checked, so they come back even when a monitor
  // stayed.
  if (result != 1) return failed();
  const int metadata = RemoveDeviceMetadata(row);
  if (cancelled_ != 0) return Finish();
  if (metadata != 1) return failed();
  return Finish();
}

// Dependent services are stopped before the spooler and started after it. Their names are copied
// out of the library's list before it is freed, and the list is freed only if the library filled
// it.
void UninstallSequence::RestartSpooler() {
  ui_.SetStatus(text::kRestartingSpooler);
  std::int32_t count = 0;
  char16_t* list = nullptr;
  lib_.EnumDependentServices(kSpoolerService.data(), &count, &list, 0);
  const auto names = MultiStringNames(list);
  const std::vector<std::u16string> dependents(names.begin(), names.end());
  for (const auto& service : dependents) lib_.StopService(service.c_str());
  lib_.StopService(kSpoolerService.data());
  Pause(kSpoolerPauseMs);
  lib_.StartService(kSpoolerService.data());
  for (const auto& service : dependents) lib_.StartService(service.c_str());
  if (list != nullptr) lib_.FreeList(list);
  Pause(kSpoolerPauseMs);
}

// Answer 0 takes the restart path; any other answer is treated as a cancel. Returning 1 makes
// RemoveDriver try DeleteDriver once more.
int UninstallSequence::AskAfterDriverInUse() {
  ui_.SetStatus(text::kDriverInUse, text::kRestartAndContinue, text::kContinueWithoutRestart);
  const int answer = ui_.AskChoice(cancelled_);
  if (cancelled_ != 0) return 0;
  if (answer != 0) {
    cancelled_ = 1;
    return 0;
  }
  // Windows starts the program once more after the restart, as it was
  // started, so that it removes what is left.
  registry::RegKey runOnce;
  // The RunOnce value is named after the product and is written only when a command line exists
  // and the key opens; the restart is requested either way.
  if (!choices_.restartCommand.empty() && runOnce.Create(HKEY_LOCAL_MACHINE, service::kRunOnceKey) == ERROR_SUCCESS) {
    registry::SetString(runOnce.Get(), info_.ProductName(), choices_.restartCommand);
  }
  lib_.RestartWindows();
  return 1;
}

// Retries until DeleteDriver stops returning 0. Example: a first failure with the driver in use
// restarts the spooler, a second with the monitor in use restarts it again, and a third failure of
// any kind asks the user; a first failure with the monitor in use allows only that one restart.
int UninstallSequence::RemoveDriver(int modelRow) {
  if (CancelConfirmed()) return 0;
  info_.SelectModel(modelRow);
  ui_.SetStatus(text::kRemovingDriver);
  const SelectedModel& model = info_.Model();
  // An install that stopped before the driver leaves none to remove.
  if (lib_.IsDriverInstalled(model.name.c_str(), 0) != 1) return 1;
  const DriverRecord record = RemovalRecordOf(model, true);
  const auto remove = [&] { return lib_.DeleteDriver(model.name.c_str(), &record, kRemoveDriverFlags, 0); };

  // The spooler is restarted at most twice: for a driver in use and then a
  // monitor in use; every other failure asks the user.
  enum class Phase { kFirst, kAfterDriverInUse, kLater } phase = Phase::kFirst;
  int result = remove();
  while (result == 0) {
    const DWORD error = lib_.GetLastStatus(nullptr);
    bool restart = false;
    if (phase == Phase::kFirst) {
      restart = error == kDriverInUse || error == kMonitorInUse;
      phase = error == kDriverInUse ? Phase::kAfterDriverInUse : Phase::kLater;
    } else if (phase == Phase::kAfterDriverInUse) {
      restart = error == kMonitorInUse;
      phase = Phase::kLater;
    }
    if (restart) {
      RestartSpooler();
    } else if (AskAfterDriverInUse() != 1) {
      return 0;
    }
    ui_.SetStatus(text::kRemovingDriver);
    result = remove();
  }
  // A result other than 0 or 1 is passed on unchanged. After success the print processor and, for
  // plug-and-play models, the devices by hardware id and by device id are removed; those results
  // are not checked.
  if (result != 1) return result;
  const ProcessorRecord processor = ProcessorRecordOf(model);
  lib_.DeletePrintProcessor(Opt(model.processorName), &processor, kDeleteProcessorFiles);
  if (model.plugAndPlay == 1) {
    lib_.RemoveDevices(Opt(model.hardwareId), kByHardwareId, 0);
    lib_.RemoveDevices(Opt(model.deviceId), kByDeviceId, 0);
  }
  return 1;
}

// Example: ShareOsCode 6 gives OS code 6 << 8 = 0x600, the setup info is reloaded for that OS, and
// DeleteDriver removes that OS's driver with the same code; a 0 from ShareOsCode removes nothing.
int UninstallSequence::RemoveOtherOsDriver(int modelRow, int verIndex, int use64) {
  const int osNumber = info_.ShareOsCode(verIndex, modelRow, use64);
  if (osNumber == 0) return 0;
  const auto osCode = static_cast<std::uint32_t>(osNumber) << 8;
  ReloadSetupInfo(osCode);
  int result = 0;
  if (!CancelConfirmed()) {
    info_.SelectModel(modelRow);
    ui_.SetStatus(text::kRemovingDriver);
    const DriverRecord record = RemovalRecordOf(info_.Model(), false);
    result = lib_.DeleteDriver(info_.Model().name.c_str(), &record, kRemoveDriverFlags, static_cast<std::int32_t>(osCode));
  }
  // Back to the running system's model, cancelled or not.
  ReloadSetupInfo(0);
  return result;
}

// Monitors another installed model lists are skipped. Each other monitor gets a try, a 2000 ms
// pause and a retry; if it is still in use, the user keeps it (counted as success) or forces it.
// Other failures still remove the device drivers but count as 0. Example: results 1 then 0 give 1
// & 0 = 0 and the not-removed status.
int UninstallSequence::RemoveMonitors(int modelRow) {
  // Every monitor's result counts, so one that stayed is not hidden by a
  // later one that went.
  int result = 1;
  for (int i = 0; i < info_.MonitorCount(modelRow); ++i) {
    if (cancelled_ != 0) return 0;
    const std::u16string name(info_.MonitorName(modelRow, i));
    if (MonitorUsedElsewhere(info_, lib_, name, modelRow) != 1) continue;
    info_.SelectMonitor(modelRow, i);
    ui_.SetStatus(text::kRemovingMonitor);
    FileListRecord record = MonitorFiles(info_.Monitor());
    record.checkInf = 0;
    record.expandedFile = 0;
    int removed = lib_.DeleteMonitor(name.c_str(), &record, kRemoveMonitorFlags);
    if (removed != 1) {
      Pause(kMonitorRetryPauseMs);
      removed = lib_.DeleteMonitor(name.c_str(), &record, kRemoveMonitorRetryFlags);
    }
    if (removed == 1) {
      RemoveDeviceDrivers(modelRow);
      if (cancelled_ != 0) return 0;
    } else if (lib_.GetLastStatus(nullptr) == kMonitorInUse) {
      ui_.SetStatus(text::kMonitorUsedByOthers, text::kKeepMonitor, text::kForceMonitorRemoval);
      const int answer = ui_.AskChoice(cancelled_);
      if (cancelled_ != 0) return 0;
      if (answer == 0) {
        removed = 1;  // kept, with its device drivers
      } else {
        ui_.SetStatus(text::kRemovingMonitor);
        removed = lib_.DeleteMonitor(name.c_str(), &record, kRemoveMonitorForcedFlags);
        if (removed == 1) {
          RemoveDeviceDrivers(modelRow);
          if (cancelled_ != 0) return 0;
        }
      }
    } else {
      RemoveDeviceDrivers(modelRow);
      if (cancelled_ != 0) return 0;
    }
    result &= removed;
  }
  if (result != 1) ui_.SetStatus(text::kMonitorNotRemoved);
  return result;
}

// Only monitors no longer installed have their device drivers removed, so a kept monitor keeps its
// drivers. The result is that of the last device driver handled; RemoveMonitors does not use it.
int UninstallSequence::RemoveDeviceDrivers(int modelRow) {
  int result = 1;
  for (int i = 0; i < info_.MonitorCount(modelRow); ++i) {
    info_.SelectMonitor(modelRow, i);
    if (lib_.IsMonitorInstalled(info_.Monitor().name.c_str(), 0) == 1) continue;
    for (int j = 0; j < info_.DeviceDriverCount(modelRow, i); ++j) {
      if (CancelConfirmed()) return 0;
      info_.SelectDeviceDriver(modelRow, i, j);
      ui_.SetStatus(text::kRemovingDeviceDriver);
      const SelectedDeviceDriver& driver = info_.DeviceDriver();
      DriverFileSet files{driver.folder.c_str(), driver.file.c_str(), driver.infFile.c_str(),
                          driver.dependFolder.c_str(), driver.dependFiles.MultiString()};
      NormalizeFileSet(files);
      result = RemoveUsbDevices(driver.name, &files, driver.ids, kReportFailure | kRemoveOemInf, 1);
    }
  }
  return result;
}

// Reads the setup file into a separate SetupInfo, so info_'s selection is left alone. Returns 1
// when any model names this service for its driver, language monitor or a monitor that is still
// installed; the model being removed is included, but its driver and monitors were handled
// earlier, so their current state is what counts.
int UninstallSequence::ServiceStillNeeded(std::u16string_view serviceName) const {
  SetupInfo copy(info_.WizardPath());
  // A model that cannot be read again cannot tell; the program stays.
  if (copy.Load(static_cast<std::uint32_t>(lib_.GetOsCode()), choices_.setupFileName) != 1) return 1;
  for (int j = 0; j < copy.ModelCount(); ++j) {
    copy.SelectModel(j);
    const SelectedModel& model = copy.Model();
    if (model.driverUi.serviceName == serviceName && lib_.IsDriverInstalled(model.name.c_str(), 0) == 1) return 1;
    if (model.langMonUi.serviceName == serviceName &&
        lib_.QueryMonitorFile(Opt(model.langMonName), kMonitorFileInstalled, Opt(model.langMonFile), nullptr) == 1) {
      return 1;
    }
    for (int i = 0; i < copy.MonitorCount(j); ++i) {
      copy.SelectMonitor(j, i);
      const SelectedMonitor& monitor = copy.Monitor();
      if (monitor.ui.serviceName == serviceName &&
          lib_.QueryMonitorFile(Opt(monitor.name), kMonitorFileInstalled, Opt(monitor.file), nullptr) == 1) {
        return 1;
      }
    }
  }
  return 0;
}

// Considers the driver UI's, the language monitor's and each monitor's service, checking cancel
// between them. The row is selected again just before its option UI is read. Program failures do
// not change the result, which is 1 unless cancelled.
int UninstallSequence::RemoveServices(int modelRow) {
  if (CancelConfirmed()) return 0;
  const std::u16string systemFolder = SystemFolder();
  // The service's program, when no installed part of any model needs it;
  // `select` makes the row whose option UI `ui` reads the selected one.
  const auto remove = [&](const std::u16string& service, const auto& select, const auto& ui) {
    if (service.empty() || ServiceStillNeeded(service) == 1) return;
    ui_.SetStatus(text::kRemovingService);
    select();
    const OptionUi& option = ui();
    // With no system folder known, the program is not removed.
    if (!systemFolder.empty()) RemoveServiceProgram(service, systemFolder, option.file, option.dependFiles);
  };
  const auto selectModel = [&] { info_.SelectModel(modelRow); };
  remove(std::u16string(info_.ModelServiceName(modelRow)), selectModel,
         [&]() -> const OptionUi& { return info_.Model().driverUi; });
  if (CancelConfirmed()) return 0;
  remove(std::u16string(info_.LangMonServiceName(modelRow)), selectModel,
         [&]() -> const OptionUi& { return info_.Model().langMonUi; });
  for (int i = 0; i < info_.MonitorCount(modelRow); ++i) {
    if (CancelConfirmed()) return 0;
    info_.SelectMonitor(modelRow, i);
    remove(std::u16string(info_.MonitorServiceName(modelRow, i)), [&] { info_.SelectMonitor(modelRow, i); },
           [&]() -> const OptionUi& { return info_.Monitor().ui; });
  }
  return 1;
}

// Paths JoinPath cannot build are left out; the program comes first, so files.front() is what
// runs. Always returns 1.
int UninstallSequence::RemoveServiceProgram(std::u16string_view serviceName, std::u16string_view folder,
                                            std::u16string_view programFile, const FileList& dependFiles) {
  std::vector<std::u16string> files;
  if (const auto path = JoinPath(folder, programFile)) files.push_back(*path);
  for (const auto name : dependFiles.Names()) {
    if (const auto path = JoinPath(folder, name)) files.push_back(*path);
  }
  if (files.empty()) return 1;
  const std::u16string& program = files.front();

  // The program's full path and the switch as an argument vector: no shell
  // and no command line to split.
  bool deleteNow = false;
  if (const auto pid = process::Spawn({program, u"-remove"}, {}, process::Inherit::kStandardOnly)) {
    const bool ended = AwaitProgramEnd(*pid);
    Pause(kServicePauseMs);
    // Files are deleted now only when the program ended and the service is no longer reported
    // installed.
    deleteNow = ended && lib_.ServiceState(std::u16string(serviceName).c_str(), kServiceInstalled) != 1;
  } else {
    // A program that is gone already is treated as if it had run.
    deleteNow = GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  if (deleteNow) {
    bool allDeleted = true;
    // The delete is on the left of && so every path is tried even after one fails.
    for (const auto& path : files) allDeleted = DeleteFileOrFolder(path) == 1 && allDeleted;
    if (allDeleted) return 1;
  }
  // What cannot go now goes at the next restart.
  Pause(kServicePauseMs);
  for (const auto& path : files) {
    if (DeleteFileOrFolder(path) == 1) continue;
    ui_.SetRestartNeeded();
    ReplaceAtRestart(path);
  }
  return 1;
}

// Unsupported metadata or a model without a metadata section counts as success; a failed removal
// shows its status and makes RunSequence fail.
int UninstallSequence::RemoveDeviceMetadata(int modelRow) {
  if (lib_.IsMetadataSupported() != 1) return 1;
  info_.SelectModel(modelRow);
  if (CancelConfirmed()) return 0;
  if (info_.DeviceMetadataSection(modelRow).empty()) return 1;
  info_.SelectModel(modelRow);
  ui_.SetStatus(text::kRemovingMetadata);
  const MetadataRecord record = MetadataRecordOf(info_.Model());
  const int result = lib_.RemoveMetadata(&record, kMetadataForRunningSystem);
  if (result != 1) ui_.SetStatus(text::kMetadataRemovalFailed);
  return result;
}

// Shared end of the sequence, with this wizard's cancelled and done texts.
int UninstallSequence::Finish() {
  return FinishSequence(ui_, lib_, cancelled_, text::kUninstallCancelled, text::kUninstallDone);
}

}  // namespace zk::setup
