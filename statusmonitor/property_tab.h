// Tab 5, the properties: read only, the versions of the printer's units,
// the units and encoders fitted, and two lifetime counters.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/dialogs.h"
#include "statusmonitor/settings_record.h"

namespace zk::statmon {

namespace property_tab {
// Label5(n) of the form.
constexpr int Label(int index) { return 1500 + index; }
// Frame5(n).
constexpr int Frame(int index) { return 1590 + index; }
// The value labels, in the order the frames show them.
inline constexpr int kValueLabels[] = {2, 3, 4, 5, 6, 7, 30, 31, 8, 9, 10, 11, 34, 35, 12, 13};
}  // namespace property_tab

// The tab's frames and labels for the main window's template.
std::vector<DialogItem> PropertyTabItems();

// The value labels the record sets, by Label5 index. A value that none of
// its texts names leaves its label out (it keeps what it shows).
std::vector<std::pair<int, std::u16string>> PropertyTexts(const PrinterValues& values);

// Empties the value labels.
void PropertyInit(HWND window);
// The record to the labels; with no printer, the labels are emptied.
void PropertyShow(HWND window, int printerCount, const PrinterValues& values);

}  // namespace zk::statmon
