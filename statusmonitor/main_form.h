// The main window: eight tabs, the notification icon with its popup menu,
// the poll timer and the one-second wait. Everything runs on the thread
// that created it; printer actions that arrive while another one pumps
// messages are ignored, so no printer call is ever re-entered. Only the
// icon's open is kept for the action's end: the user's click is not lost.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/windows/dialogs.h"
#include "statusmonitor/maintenance_tab.h"
#include "statusmonitor/grid_tabs.h"
#include "statusmonitor/monitor_state.h"
#include "statusmonitor/poll_ticker.h"
#include "statusmonitor/media_tab.h"
#include "statusmonitor/printer_access.h"
#include "statusmonitor/select_tab.h"
#include "statusmonitor/settings_record.h"
#include "statusmonitor/settings_transfer.h"
#include "statusmonitor/start_up.h"
#include "statusmonitor/status_tab.h"
#include "statusmonitor/user_rights.h"

namespace zk::statmon {

struct ProgramSetup {
  StartMode mode = StartMode::kNormal;
  std::filesystem::path iniPath;
  std::filesystem::path programFolder;  // where the pictures lie
  bool isAdministrator = false;
  RightsTable rights{};
};

// The main window's template: the tab control with every tab's controls.
DialogTemplate MainFormTemplate();

class MainForm final : public Waiter {
 public:
  MainForm(MonitorState& state, ProgramSetup setup, const LibraryNames& names = LibraryNames::Installed());
  ~MainForm() override;
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  // Builds the window and starts; false when the program must end now.
  bool Load();
  // The message loop until the program ends.
  int Run();

  HWND Window() const { return window_; }
  HWND IconWindow() const { return iconWindow_; }
  std::uint32_t Polls() const { return polls_.load(); }
  std::uint32_t ErrorBoxes() const { return errorBoxes_.load(); }
  // The status tab, once the window has loaded.
  const StatusTab* StatusPage() const { return statusTab_.get(); }
  // The re-transfer and curl tabs, once the window has loaded.
  const GridTabs* GridPages() const { return gridTabs_.get(); }
  // The printer-selection tab, once the window has loaded.
  const SelectTab* SelectPage() const { return selectTab_.get(); }

  // Before a settings write: true when the printer takes it now or once
  // idle, false when the user cancelled the wait.
  bool WaitUntilIdle();

  void WaitOneSecond() override;
  void ProcessMessages() override;

 private:
  class Operation;

  static INT_PTR DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT IconProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnIcon(UINT event);
  void OnPollTimer();
  void OnTabChange();
  void OnClose();
  void Popup();
  void Open();
  // At the end of an operation: an open asked during it comes again.
  void AskOpenAgain();
  void ShowVersionTab();

  bool PrinterScan();
  void FillPrinterBoxes();
  void SelectSavedPrinter();
  void Poll();
  // Reads what the tab in front shows.
  void TabRead();
  Transfer Transferring() { return {access_, state_, values_}; }
  void StatusShow();
  // Runs the window's messages until `done` holds or `boundMs` have passed.
  void PumpUntil(const std::function<bool()>& done, std::uint32_t boundMs);
  void OnPrinterChosen();
  // Makes the entry chosen in the printer list `list` the selected printer
  // and reads it; false when no entry is chosen.
  bool ChooseFrom(int list);
  bool AskSearch();
  void OnSearch();
  void OnCounterReset();
  void OnCommandLog();
  void OnMaintenance(int id);
  // "設定" (apply) or "表示" of a settings tab.
  void OnSettingsButton(int tab, bool apply);
  void SettingsShow(int tab);
  TabHost TabHosting();
  MediaHost MediaHosting();
  SelectHost SelectHosting();
  void SelectShow();
  // Printer_Search and Printer_Choose of the printer-selection tab.
  void OnSelectSearch();
  void OnSelectChoose();
  void StorePrevious();
  void ShowTab(int tab);
  int CurrentTab() const;
  void ShowWindowNow();
  bool Visible() const;
  void AddIcon();
  void RemoveIcon();
  void End();

  MonitorState& state_;
  ProgramSetup setup_;
  PrinterAccess access_;
  PrinterValues values_;
  std::unique_ptr<StatusTab> statusTab_;
  std::unique_ptr<MaintenanceTab> maintenance_;
  std::unique_ptr<GridTabs> gridTabs_;
  std::unique_ptr<SelectTab> selectTab_;
  HWND window_ = nullptr;
  HWND iconWindow_ = nullptr;
  PollTicker ticker_;
  bool iconAdded_ = false;
  bool popupOpen_ = false;
  bool selectionChanging_ = false;
  bool waitBusy_ = false;
  bool inOperation_ = false;
  bool openAsked_ = false;  // the icon asked to open while an operation ran
  bool ending_ = false;
  int prevCount_ = 0;
  ResultCode prevStatus_ = 0;
  std::int32_t prevCondition_ = 0;
  std::atomic<std::uint32_t> polls_{0};
  std::atomic<std::uint32_t> errorBoxes_{0};
};

}  // namespace zk::statmon
