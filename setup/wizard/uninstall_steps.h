// The uninstall engine's sequence: the printer driver with its printers
// (restarting the spooler, or Windows, while they are in use), the model's
// drivers for other OS versions, its port monitors with their USB device
// drivers, the manager service programs when no other model needs them,
// and its device metadata.
//
// Like the install sequence it talks to the user only through InstallUi,
// so it runs headless over a sysroot; waits go through the current clock.
#pragma once

#include "setup/wizard/install_steps.h"

#include <span>
#include <string>
#include <string_view>

namespace zk::setup {

// What the uninstall pages chose, and what the runner knows of its caller.
struct UninstallChoices {
  int modelRow = 0;
  int installedModelCount = 1;
  // The command line of the program that loaded the wizard, as it was
  // started (its Windows path, then its arguments): it starts once more
  // after a restart chosen while the driver was in use, and the uninstall
  // goes on. Empty: nothing is started.
  std::u16string restartCommand;
  // The setup-information file's name, to load the model again.
  std::u16string setupFileName;
};

// The (VER index, 64-bit switch) pairs whose drivers the sequence removes
// besides the running system's, by the running system's OS number.
struct OtherOsPair {
  int verIndex;
  int use64;
};
std::span<const OtherOsPair> OtherOsPairsFor(int osNumber);

// 0 when another model whose driver is installed lists a monitor of that
// name (ignoring case), else 1.
int MonitorUsedElsewhere(SetupInfo& info, const SetupSupportLibrary& library, std::u16string_view monitorName,
                         int modelRow);

// 1 when anything of the model is installed: its driver, or one of its port
// monitors (an install that stopped half way, before the driver), so that
// the uninstall wizard lists it and can remove it; else 0.
int ModelInstalled(SetupInfo& info, const SetupSupportLibrary& library, int modelRow);

class UninstallSequence {
 public:
  UninstallSequence(InstallUi& ui, SetupInfo& info, const SetupSupportLibrary& library, UninstallChoices choices)
      : ui_(ui), info_(info), lib_(library), choices_(std::move(choices)) {}

  // 1 when the sequence ended with the final text, 0 when a step failed.
  int RunSequence();

  int RemoveDriver(int modelRow);
  int RemoveOtherOsDriver(int modelRow, int verIndex, int use64);
  int RemoveMonitors(int modelRow);
  int RemoveDeviceDrivers(int modelRow);
  int RemoveServices(int modelRow);
  int RemoveServiceProgram(std::u16string_view serviceName, std::u16string_view folder,
                           std::u16string_view programFile, const FileList& dependFiles);
  int RemoveDeviceMetadata(int modelRow);
  int Finish();

  // 1 when an installed driver, language monitor or port monitor of any
  // model still uses the service. Asked of its own copy of the model, so
  // the caller's selection stays as it was.
  int ServiceStillNeeded(std::u16string_view serviceName) const;

  int Cancelled() const { return cancelled_; }

 private:
  bool CancelConfirmed();
  static void Pause(std::uint32_t ms);
  void RestartSpooler();
  // The 411 question; 1 to try the removal again, 0 to give up.
  int AskAfterDriverInUse();
  // Loads the model again for the OS code (0: the running system's).
  void ReloadSetupInfo(std::uint32_t osCode);

  InstallUi& ui_;
  SetupInfo& info_;
  const SetupSupportLibrary& lib_;
  UninstallChoices choices_;
  int cancelled_ = 0;
};

}  // namespace zk::setup
