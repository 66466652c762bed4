// Tab 1, the printer settings: print densities and modes, cooling wait,
// standby, buzzer, power save, the magnetic encoder and the IC encoders.
// The controls show the record (Show) and go back into it (Apply); the
// magnetic encoder kind decides which of them the user may change.
#pragma once

#include <array>
#include <vector>

#include "platform/windows/dialogs.h"
#include "statusmonitor/settings_record.h"

namespace zk::statmon {

namespace condition_tab {
// Frame1(n).
constexpr int Frame(int index) { return 1210 + index; }
// HScroll1(k), Label1_3(k) (its value), Label1_1(k) and Label1_2(k) (its ends).
constexpr int Scroll(int index) { return 1235 + index; }
constexpr int Value(int index) { return 1240 + index; }
constexpr int LowEnd(int index) { return 1245 + index; }
constexpr int HighEnd(int index) { return 1250 + index; }
// Button `index` (0, 1) of the option pair Opt1_`pair` (1..7).
constexpr int Option(int pair, int index) { return 1260 + 2 * (pair - 1) + index; }
inline constexpr int kPowerSave = 1280;     // Combo1
inline constexpr int kContactIc = 1281;     // Combo3
inline constexpr int kContactlessIc = 1282; // Combo5
inline constexpr int kShow = 1202;          // Cmd1(1); Cmd1(0) is rights_controls::kConditionApply
inline constexpr int kScrolls = 5;
}  // namespace condition_tab

// The tab's controls for the main window's template (the apply button is
// the rights table's).
std::vector<DialogItem> ConditionTabItems();

// Sets the scroll bars' ranges, fills the lists, clears the option buttons
// ("設定" follows the rights through ApplyRights).
void ConditionInit(HWND window);
// The record to the controls; with no printer only the scroll bars move and
// everything else is cleared.
void ConditionShow(HWND window, int printerCount, const SettingsRecord& record);
// The controls back into the record, as "設定" stores them before writing.
void ConditionStore(HWND window, SettingsRecord& record);
// A scroll bar's move (WM_HSCROLL): the thumb and its value label follow.
// False when `bar` is none of the tab's.
bool ConditionScroll(HWND window, HWND bar, WORD request, int thumb);

}  // namespace zk::statmon
