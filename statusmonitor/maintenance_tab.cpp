/*
 * Builds and runs the maintenance tab. MaintenanceTabItems adds the file browser, the version
 * frame and the command-log group to the main window's template. Init starts the firmware browser
 * in the program folder, and Show resets the side choice and shows each control group by
 * connection and rights. OnButton takes the test-print and firmware-start clicks, refuses them
 * while no printer is counted, asks the user, and then runs the printer procedure. The firmware
 * path must first pass FirmwareFileCheck; failures go to FailureBox, and a finished download gets
 * an information box.
 */
#include "statusmonitor/maintenance_tab.h"

#include "platform/windows/controls.h"
#include "platform/windows/cursors.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/maintenance_procedures.h"
#include "statusmonitor/message_box.h"
#include "statusmonitor/rights_controls.h"
#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

using namespace maintenance_tab;
namespace rc = rights_controls;

// Each array is one group that ShowGroup shows or hides as a whole; the firmware group holds every
// control of the file browser, so the browser goes with it.
constexpr int kTestPrintGroup[] = {rc::kTestPrintFrame, rc::kOneSide, rc::kBothSides, rc::kTestPrint};
constexpr int kFirmwareGroup[] = {rc::kFirmwareFrame, kBrowser.drives, kBrowser.folderFrame, kBrowser.files,
                                  kBrowser.scroll,    kBrowser.path,   rc::kFirmwareStart};
constexpr int kAdministratorGroup[] = {rc::kAdminFrame, rc::kAdminOpen};
constexpr int kLogGroup[] = {kLogFrame, kLogLabel, kLogOpen};
constexpr int kVersionGroup[] = {kVersionFrame, VersionLabel(0), VersionLabel(1), VersionLabel(2)};

// The hourglass over the whole screen while the download holds the window
// thread, the default arrow again after it.
class Hourglass {
 public:
  // It only wraps the FirmwareDownload call in RunFirmwareDownload, so the destructor brings the
  // arrow back on every return from it.
  Hourglass() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
  ~Hourglass() { SetCursor(LoadCursorW(nullptr, IDC_ARROW)); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

// Takes the array by reference so that N comes from each constexpr group and the loop covers
// exactly its ids.
template <std::size_t N>
void ShowGroup(HWND window, const int (&ids)[N], bool shown) {
  for (const int id : ids) ShowWindow(GetDlgItem(window, id), shown ? SW_SHOW : SW_HIDE);
}

}  // namespace

MaintenanceGroups MaintenanceGroupsFor(ConnectionKind connection, const RightsTable& rights, bool isAdministrator) {
  // Any connection other than kNetwork counts as USB. For example, a network printer with every
  // right gives {false, false, isAdministrator}.
  const bool usb = connection != ConnectionKind::kNetwork;
  return {usb && HasRight(rights, isAdministrator, kRightTestPrint),
          usb && HasRight(rights, isAdministrator, kRightFirmware), isAdministrator};
}

std::vector<DialogItem> MaintenanceTabItems() {
  std::vector<DialogItem> items = FileBrowserItems(kBrowser, kBrowserArea);
  items.push_back({ControlClass::kButton, kVersionFrame, u"", BS_GROUPBOX, 10, 78, 140, 66});
  items.push_back({ControlClass::kStatic, VersionLabel(0), MessageTitle(), SS_LEFT, 18, 92, 124, 10});
  items.push_back({ControlClass::kStatic, VersionLabel(1), std::u16string(kVersionText), SS_LEFT, 18, 106, 124, 10});
  items.push_back({ControlClass::kStatic, VersionLabel(2), u"All rights reserved.", SS_LEFT, 18, 122, 124, 16});
  // The command-log group is never shown; it shares the administrator group's place.
  items.push_back({ControlClass::kButton, kLogFrame, u"", BS_GROUPBOX, 10, 150, 140, 36});
  items.push_back({ControlClass::kStatic, kLogLabel, u"コマンドログ", SS_LEFT, 18, 165, 60, 10});
  items.push_back({ControlClass::kButton, kLogOpen, u"ログ..", BS_PUSHBUTTON | WS_TABSTOP, 90, 162, 50, 14});
  return items;
}

MaintenanceTab::MaintenanceTab(HWND window, PrinterAccess& access, MonitorState& state)
    : window_(window),
      access_(access),
      state_(state),
      browser_(kBrowser, kBrowserArea, std::u16string(kFirmwarePattern), std::nullopt) {}

void MaintenanceTab::Init(std::u16string_view programFolder) {
  browser_.Start(window_, programFolder);
  // Hidden from the start; Show hides it again on every call.
  ShowGroup(window_, kLogGroup, false);
}

void MaintenanceTab::Show(const RightsTable& rights, bool isAdministrator) {
  // The side choice goes back to one side on each show, so a both-sides choice does not carry over
  // to the next visit.
  CheckDlgButton(window_, rc::kOneSide, BST_CHECKED);
  CheckDlgButton(window_, rc::kBothSides, BST_UNCHECKED);
  const MaintenanceGroups groups = MaintenanceGroupsFor(state_.connection, rights, isAdministrator);
  ShowGroup(window_, kTestPrintGroup, groups.testPrint);
  ShowGroup(window_, kFirmwareGroup, groups.firmware);
  ShowGroup(window_, kAdministratorGroup, groups.administrator);
  ShowGroup(window_, kVersionGroup, true);
  ShowGroup(window_, kLogGroup, false);
}

bool MaintenanceTab::OnBrowserMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return browser_.OnMessage(message, wParam, lParam);
}

bool MaintenanceTab::OnButton(int id) {
  // Any other id returns false, so the caller can pass the click on to other handlers.
  if (id != rc::kTestPrint && id != rc::kFirmwareStart) return false;
  // With no printer counted only the warning shows, and the click still counts as handled.
  if (state_.printerCount == 0) {
    ShowMessage(window_, form::kNoPrinterConnected, MB_OK | MB_ICONWARNING);
    return true;
  }
  if (id == rc::kTestPrint) {
    if (Ask(kTestPrintQuestion) == IDOK) RunTestPrint();
  } else if (Ask(kFirmwareQuestion) == IDOK) {
    RunFirmwareDownload();
  }
  return true;
}

int MaintenanceTab::Ask(std::u16string_view question) {
  return ShowMessage(window_, question, MB_OKCANCEL | MB_ICONQUESTION);
}

void MaintenanceTab::RunTestPrint() {
  // side stays 0 (one side) unless one-side is unchecked and both-sides is checked. With neither
  // box checked it still prints one side; TestPrint sends the both-sides pattern only for 1.
  int side = 0;
  if (IsDlgButtonChecked(window_, rc::kOneSide) != BST_CHECKED && IsDlgButtonChecked(window_, rc::kBothSides) == BST_CHECKED) {
    side = 1;
  }
  const ResultCode result = TestPrint(access_, state_, side);
  if (result != 0) FailureBox(window_, kTestPrintFailed, result, 0);
}

void MaintenanceTab::RunFirmwareDownload() {
  // Spaces are trimmed once, so the name that is checked is the same one that is sent.
  const std::u16string path = TrimSpaces(browser_.PathText());
  // Any nonzero result stops here. Only a missing name, a bad name and a missing file have boxes
  // of their own from the check.
  if (FirmwareFileCheck(path) != 0) return;
  // The lambda limits the hourglass to the download, so the arrow is back before the result box
  // shows.
  const ResultCode result = [&] {
    const Hourglass hourglass;
    return FirmwareDownload(access_, state_, path);
  }();
  if (result != 0) {
    FailureBox(window_, kFirmwareFailed, result, 0);
  } else {
    ShowMessage(window_, kFirmwareDone, MB_OK | MB_ICONINFORMATION);
  }
}

int MaintenanceTab::FirmwareFileCheck(std::u16string_view path) {
  // Runs pending window messages through the access's waiter before any check or box.
  access_.Wait().ProcessMessages();
  // The name is judged before the file. "FW.PRF" is well formed, "FW.PRFX" is a bad name, and "
  // " is missing.
  switch (FirmwareNameOf(path)) {
    case FirmwareName::kMissing:
      ShowMessage(window_, kNoFileGiven, MB_OK | MB_ICONERROR);
      return -1;
    case FirmwareName::kBadName:
      ShowMessage(window_, kBadFileName, MB_OK | MB_ICONERROR);
      return -1;
    case FirmwareName::kWellFormed:
      break;
  }
  // Reaching this switch means the name is well formed; only an opened file gives 0.
  switch (TryOpenForReading(path)) {
    case FileOpen::kOpened:
      return 0;
    case FileOpen::kNotFound:
      ShowMessage(window_, kFileMissing, MB_OK | MB_ICONQUESTION);
      return 1;
    // kFailed shows no box and falls through to -1.
    case FileOpen::kFailed:
      break;
  }
  return -1;
}

}  // namespace zk::statmon
