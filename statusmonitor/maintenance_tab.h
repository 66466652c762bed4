// Tab 7, the maintenance: the test print of one or both card sides and the
// firmware download with its file browser (USB printers only), the program's
// version frame and the administrator group. The test-print, firmware-start
// and administrator controls are rights_controls'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/dialogs.h"
#include "statusmonitor/file_browser.h"
#include "statusmonitor/monitor_state.h"
#include "statusmonitor/printer_access.h"
#include "statusmonitor/user_rights.h"

namespace zk::statmon {

namespace maintenance_tab {
// Drive6, Frame6(3), Dir6, File6, Text6, HScroll6.
inline constexpr FileBrowserIds kBrowser{1712, 1713, 1714, 1715, 1716, 1717};
inline constexpr BrowserArea kBrowserArea{162, 36, 142, 122};
inline constexpr int kLogFrame = 1730;      // Frame6(1)
inline constexpr int kLogLabel = 1731;      // Label6_1
inline constexpr int kLogOpen = 1732;       // Cmd6(1)
inline constexpr int kVersionFrame = 1740;  // Frame6(4)
// Label6_2(index), index 0 to 2.
constexpr int VersionLabel(int index) { return 1741 + index; }

inline constexpr std::u16string_view kFirmwarePattern = u"*.PRF;*.HDF;*.CFG;*.TBL;*.MGF;*.ICF;*.LMF";
inline constexpr std::u16string_view kVersionText = u"Version 14.02.05.0";
inline constexpr std::u16string_view kTestPrintQuestion = u"テスト印刷を開始します。";
inline constexpr std::u16string_view kTestPrintFailed = u"テスト印刷を開始できませんでした。";
inline constexpr std::u16string_view kFirmwareQuestion = u"ファームウェアをダウンロードします。";
inline constexpr std::u16string_view kFirmwareFailed = u"ファームウェアをダウンロードできませんでした。";
// Half-width punctuation and a trailing blank, kept as users have always read it.
inline constexpr std::u16string_view kFirmwareDone =
    u"ファームウェアを更新しました\uFF61新しいファームウェアでプリンタを動作させるには\uFF64\r"
    u"プリンタの電源を入れ直してください\uFF61 ";
inline constexpr std::u16string_view kNoFileGiven = u"読込みファイルが指定されていません。";
inline constexpr std::u16string_view kBadFileName = u"読込みファイル名が正しくありません。";
inline constexpr std::u16string_view kFileMissing = u"指定ファイルがありません。";
}  // namespace maintenance_tab

// Which groups of the tab show.
struct MaintenanceGroups {
  bool testPrint = false;
  bool firmware = false;
  bool administrator = false;
  bool operator==(const MaintenanceGroups&) const = default;
};
// A network printer has neither test print nor firmware download; otherwise
// each needs its right (an administrator has all). The administrator group
// shows to administrators alone.
MaintenanceGroups MaintenanceGroupsFor(ConnectionKind connection, const RightsTable& rights, bool isAdministrator);

// The tab's controls besides rights_controls', for the main window's template.
std::vector<DialogItem> MaintenanceTabItems();

class MaintenanceTab {
 public:
  MaintenanceTab(HWND window, PrinterAccess& access, MonitorState& state);

  // Other_Init: the firmware browser in `programFolder` (Windows form).
  void Init(std::u16string_view programFolder);
  // Other_Show: the side choice back to one side, the groups for the
  // selected printer and the rights.
  void Show(const RightsTable& rights, bool isAdministrator);
  // The browser's messages.
  bool OnBrowserMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Cmd6(0) "実行" and Cmd6(2) "開始"; false for other controls.
  bool OnButton(int id);

  // Firmware_File_Check: 0 usable, 1 no such file, -1 no usable name or
  // another failure; shows its own messages.
  int FirmwareFileCheck(std::u16string_view path);

 private:
  void RunTestPrint();
  void RunFirmwareDownload();
  int Ask(std::u16string_view question);

  HWND window_;
  PrinterAccess& access_;
  MonitorState& state_;
  FileBrowser browser_;
};

}  // namespace zk::statmon
