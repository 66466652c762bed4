// The install engine's sequence: device metadata, the manager service
// programs, the USB device drivers with the wait for the printer, the port
// monitors, a new port, the printer driver and the printer. Every system
// change goes through the setup-support library with the rows SetupInfo
// selects, except the copying and starting of the service programs.
//
// The steps talk to the user only through InstallUi, which the wizard
// implements over its progress sheet and page and a test over a script, so
// the whole sequence runs headless over a sysroot. Waits go through the
// current clock.
#pragma once

#include "platform/windows/window_types.h"
#include "setup/wizard/setup_info.h"
#include "setup/wizard/setup_support.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zk::setup {

// What the input pages chose.
struct InstallChoices {
  int modelRow = 0;
  int monitorRow = -1;  // -1: an existing port, or a monitor already installed
  std::u16string printerName;
  std::u16string shareName;
  std::u16string monitorName;
  std::u16string portName;  // empty: a new port through the monitor's dialog
  int makeDefault = 0;
};

// The progress sheet and page as the worker sees them.
class InstallUi {
 public:
  virtual ~InstallUi() = default;
  // The status line: string `textId`; with choice ids (0: none) a
  // two-choice question, the first checked.
  virtual void SetStatus(int textId, int firstChoice = 0, int secondChoice = 0) = 0;
  // The worker protocol's ConfirmCancel with the install question (316):
  // 1 when a Cancel press was seen; Yes sets `cancelled`. With
  // `keepCancel` a declined cancel leaves Cancel enabled.
  virtual int ConfirmCancel(int& cancelled, bool keepCancel = false) = 0;
  // The worker protocol's AskChoice after SetStatus: 0 first, 1 second
  // choice; test `cancelled` first.
  virtual int AskChoice(int& cancelled) = 0;
  // A message box with string `textId` owned by the progress sheet.
  virtual int MessageBox(int textId, unsigned style) = 0;
  // Wizard buttons (PSWIZB_*) and, with `disableCancel` 1, Cancel to Close.
  virtual void SetButtons(LPARAM flags, int disableCancel) = 0;
  // The progress page's window, owner of the monitor's port dialog.
  virtual HWND PageWindow() = 0;
  // The progress sheet's restartNeeded.
  virtual int RestartNeeded() = 0;
  virtual void SetRestartNeeded() = 0;
};

// The end of either engine's sequence: the cancelled or the done text (after
// which a needed restart is offered), then Finish with Cancel turned to
// Close. Always 1.
int FinishSequence(InstallUi& ui, const SetupSupportLibrary& library, int cancelled, int cancelledText,
                   int doneText);

// The settle pauses after the printer was found, by the running system's
// OS number and whether it was found at the first poll; 0 ends the list.
struct SettlePauses {
  std::uint32_t ms[2] = {0, 0};
};
SettlePauses SettlePausesFor(int osNumber, bool atFirstPoll);

class InstallSequence {
 public:
  InstallSequence(InstallUi& ui, SetupInfo& info, const SetupSupportLibrary& library, InstallChoices choices)
      : ui_(ui), info_(info), lib_(library), choices_(std::move(choices)) {}

  // 1 when the sequence completed or was cancelled with the final text
  // shown, 0 when a step failed.
  int RunSequence();

  int InstallDeviceMetadata(int modelRow);
  int InstallServices(int modelRow);
  int InstallServiceProgram(std::u16string_view serviceName, std::u16string_view sourceFolder,
                            std::u16string_view targetFolder, std::u16string_view programFile,
                            const FileList& dependFiles);
  int InstallDeviceDrivers(int modelRow, int monitorRow);
  int InstallMonitors(int modelRow, int monitorRow);
  int ReplaceOlderMonitorFile(std::u16string_view monitorName, const FileListRecord& record);
  int AddNewPort(std::u16string_view monitorName, std::u16string& portName);
  int InstallDriverAndPrinter(int modelRow, std::u16string_view printerName, std::u16string_view portName,
                              std::u16string_view shareName, int makeDefault);
  int Finish();

  int Cancelled() const { return cancelled_; }

 private:
  // ConfirmCancel, then whether the cancelled flag is set.
  bool CancelConfirmed(bool keepCancel = false);
  // Pauses through the current clock.
  static void Pause(std::uint32_t ms);
  // Copies one file of a service program when the installed one is older.
  // False ends the program's installation.
  bool CopyNewer(std::u16string_view source, std::u16string_view target);
  // Starts the program with "-install" and waits for its end.
  bool RunInstallSwitch(std::u16string_view programPath);
  int WaitForPrinter(int modelRow, int monitorRow, int osNumber);

  InstallUi& ui_;
  SetupInfo& info_;
  const SetupSupportLibrary& lib_;
  InstallChoices choices_;
  int cancelled_ = 0;
};

}  // namespace zk::setup
