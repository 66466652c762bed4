// The windows of a trackbar setting row (check box, value text, end labels,
// trackbar), shared by the printer-settings dialog and the laminate page.
#pragma once

#include <span>

#include "driver/ui/printer_settings_table.h"
#include "platform/windows/dialogs.h"

namespace zk::ui {

// Range 0..last text, line size 1, page size 2.
void SetUpTrackbarRow(HWND dialog, const TrackbarSetting& row);
// The check, the trackbar's position and its text; the value controls
// enabled with the check.
void ShowTrackbarRow(HWND dialog, const TrackbarSetting& row, const CheckedValue& value);
CheckedValue ReadTrackbarRow(HWND dialog, const TrackbarSetting& row);
// The edit, the trackbar and both end labels.
void EnableTrackbarValue(HWND dialog, const TrackbarSetting& row, bool enable);
// A WM_HSCROLL from `trackbar`: the text of its new position. False when the
// trackbar is none of the rows'.
bool ShowTrackbarMove(HWND dialog, std::span<const TrackbarSetting> rows, HWND trackbar);
// The row whose check box is `id`, none when there is none.
const TrackbarSetting* RowOfCheck(std::span<const TrackbarSetting> rows, int id);

}  // namespace zk::ui
