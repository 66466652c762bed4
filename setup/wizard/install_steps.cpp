/*
 * Runs the printer install as a fixed chain of steps over the setup-support library: device
 * metadata, option-UI services, staged USB device drivers with a wait for the printer, port
 * monitors, a new port, then the driver and the printer. Each step selects its rows in SetupInfo
 * before reading them. Each step checks for a confirmed cancel between pieces of work and reports
 * through InstallUi's status texts and buttons. A step answering anything but 1 stops the chain
 * with only Finish left, while a cancel ends through Finish. Files that a copy or the library
 * would overwrite are kept first and then noted as written or not.
 */
#include "setup/wizard/install_steps.h"

#include "platform/clock/clock.h"
#include "platform/fileapi/fileapi.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/limits.h"
#include "platform/text/case_fold.h"
#include "platform/windows/property_sheet.h"
#include "setup/wizard/engine_text_ids.h"
#include "setup/wizard/file_removal.h"
#include "setup/wizard/install_records.h"
#include "setup/wizard/multi_string.h"
#include "setup/wizard/os_names.h"
#include "setup/wizard/product_version.h"
#include "setup/wizard/usb_devices.h"
#include "setup/wizard/wizard_kept_files.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace zk::setup {
namespace {

// The wait between two presence checks in WaitForPrinter.
constexpr std::uint32_t kPollPauseMs = 1000;
// The library's "install for the running system" flag.
constexpr std::int32_t kForRunningSystem = 8;
// InstallDeviceDriver (53) on the device that is present.
constexpr std::int32_t kOnPresentDevice = 1;
// UpdateMonitorFile (83): replace the files, at restart where in use.
constexpr std::uint32_t kUpdateMonitorFiles = 0x30001;
// Signature errors of AddMonitor that leave a working monitor.
constexpr std::uint32_t kNoCatalogForOemInf = 0xE000022F;
constexpr std::uint32_t kFileHashNotInCatalog = 0xE000024B;
// The size NotifySystemFolder (72) is told of the folder's buffer.
constexpr std::int32_t kSystemFolderBufferBytes = 2 * MAX_PATH;
constexpr std::uint32_t kNewPrinterFlags = kPrinterLocal;
constexpr std::uint32_t kProcessorPrinterFlags = 0x200;
constexpr std::uint32_t kProcessorDefaultPrinterFlags = 0x204;

// The version folder of the system's drivers below the environment's
// driver folder, where the library puts a driver's files.
constexpr std::u16string_view kDriverVersionFolder = u"3";

// Where the library puts the driver's files: the version folder of the
// spooler's driver folder of the running system, under each file's name.
std::vector<std::u16string> DriverFileDestinations(const DriverRecord& record) {
  // With a null server and environment, GetPrinterDriverDirectoryW gives the local driver folder
  // of the running environment. The buffer size is passed in bytes.
  std::array<char16_t, MAX_PATH> folder{};
  DWORD needed = 0;
  std::vector<std::u16string> paths;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder.data()),
                                  static_cast<DWORD>(sizeof folder), &needed)) {
    // On failure the list is empty, so AddDriver then runs with no driver files kept beforehand.
    return paths;
  }
  // For example, a driver folder "D:\drv" gives the base "D:\drv\3".
  const auto base = JoinPath(std::u16string_view(folder.data()), kDriverVersionFolder);
  if (!base) return paths;
  const auto add = [&](const char16_t* name) {
    // Null and empty names are skipped, and a name whose path would not fit MAX_PATH is dropped
    // without notice.
    if (name == nullptr || *name == u'\0') return;
    if (auto path = JoinPath(*base, std::u16string_view(name))) paths.push_back(std::move(*path));
  };
  for (const char16_t* name : {record.driverFile, record.graphicsFile, record.userInterfaceFile, record.userModeFile,
                               record.dataFile, record.helpFile, record.infFile}) {
    add(name);
  }
  if (record.dependFiles != nullptr) {
    // The temporary string lives until the end of the full expression, so its c_str stays valid
    // for the whole call of add, which copies it into the new path.
    for (const auto name : MultiStringNames(record.dependFiles)) add(std::u16string(name).c_str());
  }
  return paths;
}

}  // namespace

// The pauses after the printer appears depend on the OS number. Numbers 10 to 13 wait 7 s, or 2 s
// when the printer was already there at the first poll. Numbers 14 to 19 wait 5 s or 2 s, then a
// further 2 s. Any other number waits 2 s. A 0 entry is skipped by WaitForPrinter.
SettlePauses SettlePausesFor(int osNumber, bool atFirstPoll) {
  if (osNumber >= 10 && osNumber <= 13) return {{atFirstPoll ? 2000u : 7000u, 0}};
  if (osNumber >= 14 && osNumber <= 19) return {{atFirstPoll ? 2000u : 5000u, 2000u}};
  return {{2000u, 0}};
}

void InstallSequence::Pause(std::uint32_t ms) { CurrentClock().Sleep(ms); }

// ConfirmCancel may set cancelled_ after asking the user, and the answer is read back from that
// flag.
bool InstallSequence::CancelConfirmed(bool keepCancel) {
  ui_.ConfirmCancel(cancelled_, keepCancel);
  return cancelled_ != 0;
}

int InstallSequence::RunSequence() {
  ui_.SetStatus(text::kPreparing);
  ui_.SetButtons(0, 0);
  // This is a copy because AddNewPort may fill in a new port's name, and the last step must print
  // to that port.
  std::u16string port = choices_.portName;
  const int row = choices_.modelRow;
  // The lambdas capture by reference, so the port created by the fifth step reaches the sixth
  // through `port`.
  const std::array<std::function<int()>, 6> steps = {
      [&] { return InstallDeviceMetadata(row); },
      [&] { return InstallServices(row); },
      [&] { return InstallDeviceDrivers(row, choices_.monitorRow); },
      [&] { return InstallMonitors(row, choices_.monitorRow); },
      [&] { return AddNewPort(choices_.monitorName, port); },
      [&] {
        return InstallDriverAndPrinter(row, choices_.printerName, port, choices_.shareName, choices_.makeDefault);
      },
  };
  for (const auto& step : steps) {
    const int result = step();
    // The cancel is checked before the result. A step that stopped because of a cancel, or that
    // succeeded while the user cancelled in one of its questions, ends with the cancelled text
    // rather than the failure path.
    if (cancelled_ != 0) return Finish();
    if (result != 1) {
      // The failing step has already shown its own failure text, so only Finish is enabled and the
      // sequence answers 0.
      ui_.SetButtons(PSWIZB_FINISH, 1);
      return 0;
    }
  }
  return Finish();
}

int InstallSequence::InstallDeviceMetadata(int modelRow) {
  // Without metadata support the step counts as done.
  if (lib_.IsMetadataSupported() != 1) return 1;
  info_.SelectModel(modelRow);
  if (CancelConfirmed()) return 0;
  if (info_.DeviceMetadataSection(modelRow).empty()) return 1;
  // The model is selected again after the section query so that Model() is read for this row
  // whatever that query selected.
  info_.SelectModel(modelRow);
  const SelectedModel& model = info_.Model();
  if (lib_.IsMetadataInstalled(Opt(model.metadataFile), Opt(model.localeCode)) == 1) return 1;
  ui_.SetStatus(text::kInstallingMetadata);
  const MetadataRecord record = MetadataRecordOf(model);
  // It starts at 1, so unless the library writes another value a restart is noted.
  std::int32_t restart = 1;
  const int result = lib_.InstallMetadata(&record, kForRunningSystem, &restart);
  if (restart == 1) ui_.SetRestartNeeded();
  if (result != 1) ui_.SetStatus(text::kMetadataFailed);
  return result;
}

int InstallSequence::InstallServices(int modelRow) {
  info_.SelectModel(modelRow);
  if (CancelConfirmed()) return 0;
  int result = 1;
  const std::u16string systemFolder = SystemFolder();
  // One option-UI service program from `folder`; skipped without a system
  // folder.
  const auto install = [&](std::u16string_view service, const std::u16string& folder, const OptionUi& ui) {
    // The status is shown even when the install is then skipped, and a skipped service still
    // counts as success.
    ui_.SetStatus(text::kInstallingService);
    if (systemFolder.empty()) return;
    // With answers of 0 and 1, &= keeps result at 1 only while every service installs.
    result &= InstallServiceProgram(service, folder, systemFolder, ui.file, ui.dependFiles);
    // kSystemFolderBufferBytes is 2 × MAX_PATH bytes, which is MAX_PATH UTF-16 characters.
    lib_.NotifySystemFolder(systemFolder.c_str(), kSystemFolderBufferBytes);
  };
  // The model's service comes first, then the language monitor's, then each monitor's, with a
  // cancel check before each, and a row is selected again after each name query.
  if (const std::u16string service(info_.ModelServiceName(modelRow)); !service.empty()) {
    info_.SelectModel(modelRow);
    install(service, info_.Model().folder, info_.Model().driverUi);
  }
  if (CancelConfirmed()) return 0;
  if (const std::u16string service(info_.LangMonServiceName(modelRow)); !service.empty()) {
    info_.SelectModel(modelRow);
    install(service, info_.Model().folder, info_.Model().langMonUi);
  }
  for (int j = 0; j < info_.MonitorCount(modelRow); ++j) {
    if (CancelConfirmed()) return 0;
    info_.SelectMonitor(modelRow, j);
    if (const std::u16string service(info_.MonitorServiceName(modelRow, j)); !service.empty()) {
      info_.SelectMonitor(modelRow, j);
      install(service, info_.Monitor().folder, info_.Monitor().ui);
    }
  }
  if (result != 1) ui_.SetStatus(text::kServiceFailed);
  return result;
}

bool InstallSequence::CopyNewer(std::u16string_view source, std::u16string_view target) {
  // A target of the same or a newer version is left as it is and counts as copied.
  if (CompareProductVersions(target, source) >= 0) return true;
  const std::u16string from(source);
  const std::u16string to(target);
  // A file of the user's at the name is kept (its read-only attribute with
  // it) before anything changes it; one that cannot be kept stays.
  if (!KeepBeforeReplacing(to)) return false;
  // Clearing the target's flag lets CopyFileW overwrite it. Clearing the source's flag matters
  // because CopyFileW carries attributes over, so a read-only source would give a read-only copy.
  for (const auto& path : {from, to}) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
  }
  const bool copied = CopyFileW(from.c_str(), to.c_str(), FALSE);
  // The attempt is recorded whether or not the copy worked.
  NoteWritten(to, copied);
  if (copied) return true;
  // The user is asked only while no restart has been noted, and later in-use files are scheduled
  // without asking. Cancel in the box fails the copy and so the step.
  if (ui_.RestartNeeded() == 0) {
    if (ui_.MessageBox(text::kReplaceServiceAtRestart, MB_OKCANCEL | MB_ICONWARNING) != IDOK) return false;
    ui_.SetRestartNeeded();
  }
  // The target is replaced at restart by a copy of the source staged in the target's folder.
  return ReplaceAtRestart(to, from) == 1;
}

int InstallSequence::InstallServiceProgram(std::u16string_view serviceName, std::u16string_view sourceFolder,
                                           std::u16string_view targetFolder, std::u16string_view programFile,
                                           const FileList& dependFiles) {
  // The source folder ends with a backslash; the target folder does not.
  const auto sourceOf = [&](std::u16string_view name) { return std::u16string(sourceFolder) + std::u16string(name); };
  const auto targetOf = [&](std::u16string_view name) {
    return std::u16string(targetFolder) + u"\\" + std::u16string(name);
  };
  const std::u16string program = targetOf(programFile);
  if (!CopyNewer(sourceOf(programFile), program)) return 0;
  for (const auto name : dependFiles.Names()) {
    if (!CopyNewer(sourceOf(name), targetOf(name))) return 0;
  }
  // The one-second pause gives the service time to start before its state is asked for.
  if (!RunInstallSwitch(program)) return 0;
  Pause(kServicePauseMs);
  // The step succeeds only if the service reports running.
  return lib_.ServiceState(std::u16string(serviceName).c_str(), kServiceRunning) == 1 ? 1 : 0;
}

int InstallSequence::InstallDeviceDrivers(int modelRow, int monitorRow) {
  if (monitorRow == -1) return 1;
  // Asked now: the wait reads the staging's detail, which any later call of
  // the library would replace.
  const int osNumber = OsNumber(static_cast<std::uint32_t>(lib_.GetOsCode()));
  int result = 1;
  for (int j = 0; j < info_.MonitorCount(modelRow); ++j) {
    for (int k = 0; k < info_.DeviceDriverCount(modelRow, j); ++k) {
      if (CancelConfirmed()) return 0;
      info_.SelectDeviceDriver(modelRow, j, k);
      ui_.SetStatus(text::kInstallingDeviceDriver);
      const SelectedDeviceDriver& driver = info_.DeviceDriver();
      const FileListRecord record = DeviceDriverFiles(driver);
      // Every driver of every monitor row is staged, even after a failure, and one already staged
      // counts as done.
      int staged = lib_.StageDeviceDriver(driver.name.c_str(), &record, Opt(driver.ids), kForRunningSystem, 0);
      std::int32_t detail = 0;
      if (staged != 1) {
        lib_.GetLastStatus(&detail);
        if (detail == detail::kAlreadyStaged) staged = 1;
      }
      result &= staged;
    }
  }
  if (result != 1) {
    ui_.SetStatus(text::kDeviceDriverFailed);
    return result;
  }
  // The wait happens only when the chosen monitor row has device drivers, and it watches that
  // row's first driver.
  if (info_.DeviceDriverCount(modelRow, monitorRow) == 0) return 1;
  return WaitForPrinter(modelRow, monitorRow, osNumber);
}

int InstallSequence::WaitForPrinter(int modelRow, int monitorRow, int osNumber) {
  ui_.SetStatus(text::kConnectPrinter);
  info_.SelectDeviceDriver(modelRow, monitorRow, 0);
  const SelectedDeviceDriver& driver = info_.DeviceDriver();
  const FileListRecord record = DeviceDriverFiles(driver);
  // The loop has no limit: it ends only on a confirmed cancel, a present printer, or a device
  // reported present without a driver.
  for (int polls = 0;; ++polls) {
    // Declining the cancel question leaves Cancel usable, so the wait can
    // always be left.
    if (CancelConfirmed(true)) return 0;
    if (IsUsbDevicePresent(driver.name, driver.ids, 1) == 1) {
      ui_.SetStatus(text::kInstallingDeviceDriver);
      // polls == 0 means the printer was already there at the first check, which shortens the
      // first pause.
      for (const std::uint32_t ms : SettlePausesFor(osNumber, polls == 0).ms) {
        if (ms != 0) Pause(ms);
      }
      return 1;
    }
    std::int32_t detail = 0;
    lib_.GetLastStatus(&detail);
    // In that case the driver is installed on the present device directly, and the wait ends with
    // that install's result.
    if (detail == detail::kDevicePresentWithoutDriver) {
      const int installed = lib_.InstallDeviceDriver(driver.name.c_str(), &record, Opt(driver.ids), kOnPresentDevice, 0);
      if (installed != 1) ui_.SetStatus(text::kDeviceDriverFailed);
      return installed;
    }
    Pause(kPollPauseMs);
  }
}

int InstallSequence::InstallMonitors(int modelRow, int monitorRow) {
  if (monitorRow == -1) return 1;
  int result = 1;
  // The user hears once that a restart brings the updated monitors in.
  bool toldRestart = false;
  for (int i = 0; i < info_.MonitorCount(modelRow); ++i) {
    if (CancelConfirmed()) return 0;
    info_.SelectMonitor(modelRow, i);
    ui_.SetStatus(text::kInstallingMonitor);
    const SelectedMonitor& monitor = info_.Monitor();
    const FileListRecord record = MonitorFiles(monitor);
    // The step stops when the user turns down an older installed monitor file, or cancels during
    // that question.
    if (ReplaceOlderMonitorFile(monitor.name, record) != 1 || cancelled_ != 0) return 0;
    ui_.SetStatus(text::kInstallingMonitor);
    // Written by every call of the library, so no earlier answer lingers.
    std::int32_t restart = 0;
    int added = lib_.AddMonitor(monitor.name.c_str(), &record, kForRunningSystem, &restart);
    // After a failure the spooler is stopped and started, with one-second pauses around each, and
    // AddMonitor is retried once. The stop and start results are not checked.
    if (added != 1) {
      ui_.SetStatus(text::kRestartingSpooler);
      Pause(kSpoolerPauseMs);
      lib_.StopService(kSpoolerService.data());
      Pause(kSpoolerPauseMs);
      lib_.StartService(kSpoolerService.data());
      Pause(kSpoolerPauseMs);
      ui_.SetStatus(text::kInstallingMonitor);
      restart = 0;
      added = lib_.AddMonitor(monitor.name.c_str(), &record, kForRunningSystem, &restart);
      if (added != 1) {
        const std::uint32_t error = lib_.GetLastStatus(nullptr);
        if (error == kNoCatalogForOemInf || error == kFileHashNotInCatalog) added = 1;
      }
    }
    // A restart answer overrides a failed add: that monitor counts as installed.
    if (restart == 1) {
      ui_.SetRestartNeeded();
      // exchange answers the previous value, so the note and question appear only for the first
      // monitor that needs a restart.
      if (!std::exchange(toldRestart, true)) {
        ui_.SetStatus(text::kMonitorNeedsRestart);
        // A cancel given here stops the loop at the next monitor's check, or is seen by
        // RunSequence after the step.
        ui_.AskChoice(cancelled_);
      }
      added = 1;
    }
    // Every monitor's result counts, as with the device drivers.
    result &= added;
  }
  if (result != 1) ui_.SetStatus(text::kMonitorFailed);
  return result;
}

int InstallSequence::ReplaceOlderMonitorFile(std::u16string_view monitorName, const FileListRecord& record) {
  const std::u16string name(monitorName);
  std::array<char16_t, MAX_PATH> installed{};
  // If the library reports no installed file, there is nothing older to replace and the step goes
  // on.
  if (lib_.QueryMonitorFile(name.c_str(), kMonitorFileInstalled, record.mainFile, installed.data()) != 1) return 1;
  const std::u16string_view dependFolder = record.dependFolder != nullptr ? record.dependFolder : u"";
  // The shipped file is looked for in the depend folder when one is given, else in the source
  // folder. With neither folder JoinPath fails, and the version comparison is skipped.
  const std::u16string_view folder =
      !dependFolder.empty() ? dependFolder : record.sourceFolder != nullptr ? record.sourceFolder : u"";
  const auto shipped = JoinPath(folder, record.mainFile != nullptr ? record.mainFile : u"");
  if (shipped && CompareProductVersions(installed.data(), *shipped) >= 0) return 1;
  // The library updates the file only when it is not in use. An in-use file, or a failed update,
  // goes to the question below.
  if (lib_.QueryMonitorFile(name.c_str(), kMonitorFileInUse, record.mainFile, nullptr) != 1 &&
      lib_.UpdateMonitorFile(name.c_str(), &record, kUpdateMonitorFiles) == 1) {
    return 1;
  }
  // The question text, then the two choices: abort, or continue with the update left to the
  // restart.
  ui_.SetStatus(text::kOlderMonitor, text::kAbortInstall, text::kContinueAndUpdateAtRestart);
  const int answer = ui_.AskChoice(cancelled_);
  if (cancelled_ != 0) return 0;
  // Answer 0 is the abort choice: it is treated as a cancel, so RunSequence shows the cancelled
  // text. Any other answer goes on without updating here.
  if (answer == 0) {
    cancelled_ = 1;
    return 0;
  }
  ui_.SetStatus(text::kInstallingMonitor);
  return 1;
}

int InstallSequence::AddNewPort(std::u16string_view monitorName, std::u16string& portName) {
  // An existing port was chosen, so there is nothing to create.
  if (!portName.empty()) return 1;
  ui_.SetStatus(text::kAddingPort);
  if (CancelConfirmed()) return 0;
  std::array<char16_t, MAX_PATH> port{};
  const std::u16string monitor(monitorName);
  // The library creates the port through the monitor, owned by the page's window, and writes the
  // port's name into `port`. An empty name counts as failure.
  const int result = lib_.CreateMonitorPort(ui_.PageWindow(), monitor.c_str(), port.data());
  if (result != 1 || port[0] == u'\0') {
    ui_.SetStatus(text::kPortFailed);
    return 0;
  }
  // This writes through to RunSequence's copy, which the driver and printer step uses.
  portName = port.data();
  return 1;
}

int InstallSequence::InstallDriverAndPrinter(int modelRow, std::u16string_view printerName,
                                             std::u16string_view portName, std::u16string_view shareName,
                                             int makeDefault) {
  if (CancelConfirmed()) return 0;
  info_.SelectModel(modelRow);
  ui_.SetStatus(text::kInstallingDriver);
  const SelectedModel& model = info_.Model();
  const DriverRecord driver = DriverRecordOf(model);
  // The language monitor's file gets the same older-version check as the monitors' files.
  if (!model.langMonName.empty()) {
    const FileListRecord langMon = LangMonFiles(model);
    if (ReplaceOlderMonitorFile(model.langMonName, langMon) != 1 || cancelled_ != 0) return 0;
    ui_.SetStatus(text::kInstallingDriver);
  }
  // The library copies the driver's files over whatever is at their names
  // in the spooler's driver folder: the user's files there are kept first.
  const std::vector<std::u16string> driverFiles = DriverFileDestinations(driver);
  for (const auto& path : driverFiles) {
    if (!KeepBeforeReplacing(path)) {
      // Every destination is noted as not written before the step fails, including those already
      // kept.
      for (const auto& kept : driverFiles) NoteWritten(kept, false);
      ui_.SetStatus(text::kDriverFailed);
      return 0;
    }
  }
  int result = lib_.AddDriver(model.name.c_str(), &driver, kForRunningSystem, 0, 0);
  // Each destination is recorded according to whether AddDriver changed it, whether or not
  // AddDriver succeeded.
  for (const auto& path : driverFiles) NoteWrittenIfChanged(path);
  if (result != 1) {
    ui_.SetStatus(text::kDriverFailed);
    return result;
  }
  const std::u16string printer(printerName);
  const std::u16string port(portName);
  const std::u16string share(shareName);
  // Without a print processor the printer is added directly, with data type RAW when the model's
  // type matches it case-insensitively, else EMF.
  if (model.processorName.empty()) {
    std::uint32_t flags = kNewPrinterFlags;
    flags |= zk::text::EqualsNoCase(model.dataType, u"RAW") ? kPrinterDataRaw : kPrinterDataEmf;
    if (makeDefault == 1) flags |= kPrinterMakeDefault;
    ui_.SetStatus(text::kInstallingPrinter);
    result = lib_.AddPrinter(printer.c_str(), model.name.c_str(), port.c_str(), nullptr, Opt(share), nullptr, flags);
  } else {
    const ProcessorRecord processor = ProcessorRecordOf(model);
    result = lib_.AddPrintProcessor(model.processorName.c_str(), &processor, kForRunningSystem, 0);
    if (result != 1) {
      ui_.SetStatus(text::kDriverFailed);
      return result;
    }
    std::uint32_t size = 0;
    // The first call, with no buffer, only asks for the size. The extra zero keeps the
    // multi-string terminated even when the second call fills all `size`.
    lib_.EnumDatatypes(model.processorName.c_str(), nullptr, &size);
    std::vector<char16_t> buffer(static_cast<std::size_t>(size) + 1, u'\0');
    const int count = size > 0 ? lib_.EnumDatatypes(model.processorName.c_str(), buffer.data(), &size) : 0;
    auto types = MultiStringNames(std::u16string_view(buffer.data(), buffer.size()));
    // Only the first `count` names are trusted, and a negative count keeps none.
    types.resize(std::min(types.size(), static_cast<std::size_t>(std::max(count, 0))));
    std::u16string dataType;
    for (const auto type : types) {
      // An exact case-insensitive match wins. Failing that, the first type that starts with the
      // model's type is taken, so "NT EMF" picks "NT EMF 1.008". An empty model type takes the
      // first listed type.
      if (zk::text::EqualsNoCase(type, model.dataType)) {
        dataType = type;
        break;
      }
    }
    if (dataType.empty()) {
      for (const auto type : types) {
        if (type.size() >= model.dataType.size() &&
            zk::text::EqualsNoCase(type.substr(0, model.dataType.size()), model.dataType)) {
          dataType = type;
          break;
        }
      }
    }
    // When no type matched, dataType stays empty and Opt passes null.
    const PrinterSetupRecord record{model.name.c_str(), port.c_str(), Opt(share), nullptr, nullptr,
                                    model.processorName.c_str(), Opt(dataType), nullptr, nullptr};
    ui_.SetStatus(text::kInstallingPrinter);
    result = lib_.AddPrinterWithProcessor(printer.c_str(), &record, 0,
                                          makeDefault == 1 ? kProcessorDefaultPrinterFlags : kProcessorPrinterFlags);
  }
  if (result != 1) ui_.SetStatus(text::kDriverFailed);
  return result;
}

// Shared with the other engine. A cancelled run shows its text and offers no restart. A finished
// run shows the done text and, if a restart was noted, offers to restart now. Both end with Finish
// enabled and answer 1.
int FinishSequence(InstallUi& ui, const SetupSupportLibrary& library, int cancelled, int cancelledText,
                   int doneText) {
  if (cancelled != 0) {
    ui.SetStatus(cancelledText);
  } else {
    ui.SetStatus(doneText);
    if (ui.RestartNeeded() != 0 && ui.MessageBox(text::kRestartNow, MB_YESNO | MB_ICONWARNING) == IDYES) {
      library.RestartWindows();
    }
  }
  ui.SetButtons(PSWIZB_FINISH, 1);
  return 1;
}

int InstallSequence::Finish() {
  return FinishSequence(ui_, lib_, cancelled_, text::kInstallCancelled, text::kInstallDone);
}

}  // namespace zk::setup
