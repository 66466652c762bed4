// Where each right takes effect: the apply buttons of the settings tabs,
// disabled for a user without administrator rights who lacks their right,
// and the maintenance tab's groups, hidden without theirs; the
// administrator group shows to administrators only.
#pragma once

#include <vector>

#include "platform/windows/dialogs.h"
#include "statusmonitor/user_rights.h"

namespace zk::statmon {

namespace rights_controls {
inline constexpr int kConditionApply = 1201;   // tab 1: Cmd1(0)
inline constexpr int kRetransferApply = 1301;  // tab 2: Cmd2(0)
inline constexpr int kCurlApply = 1351;        // tab 3: Cmd3(0)
inline constexpr int kMediaApply = 1401;       // tab 4: Cmd4(0)
inline constexpr int kSelectApply = 1601;      // tab 6: Command7(0)
inline constexpr int kIpsecSetup = 1602;       // tab 6: Command7_2
inline constexpr int kClockSync = 1603;        // tab 6: Command7_3
inline constexpr int kTestPrintFrame = 1700;   // tab 7: Frame6(0)
inline constexpr int kOneSide = 1701;          // Opt6(0)
inline constexpr int kBothSides = 1702;        // Opt6(1)
inline constexpr int kTestPrint = 1703;        // Cmd6(0)
inline constexpr int kFirmwareFrame = 1710;    // Frame6(2)
inline constexpr int kFirmwareStart = 1711;    // Cmd6(2)
inline constexpr int kAdminFrame = 1720;       // Frame6(5)
inline constexpr int kAdminOpen = 1721;        // Cmd6(3)
}  // namespace rights_controls

struct TabItem {
  int tab;
  DialogItem item;
};
// The controls above with the tab each lies on, for the main window's template.
std::vector<TabItem> RightsTabItems();

// Disables and hides what the user may not use; an administrator keeps
// everything and alone sees the administrator group.
void ApplyRights(HWND window, const RightsTable& rights, bool isAdministrator);
// Whether the control shows when its tab is in front, by the rights.
bool RightsAllowShown(int id, const RightsTable& rights, bool isAdministrator);

}  // namespace zk::statmon
