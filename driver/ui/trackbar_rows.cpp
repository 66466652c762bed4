/*
 * Drives the controls of one trackbar row: a check box, a read-only edit showing the value's text,
 * two end labels and the trackbar. The number of texts in the row sets the trackbar's range.
 * ShowTrackbarRow and ShowTrackbarMove both display the text at the position the trackbar actually
 * holds. The check box enables or disables the other controls.
 */
#include "driver/ui/trackbar_rows.h"

#include "driver/ui/dialog_controls.h"

namespace zk::ui {

namespace {

// A tick at every position.
constexpr int kTickFrequency = 1;
// The arrow keys move the trackbar one step; Page Up and Page Down move it two.
constexpr int kLineSize = 1;
constexpr int kPageSize = 2;

void ShowText(HWND dialog, const TrackbarSetting& row, int position) {
  const auto texts = TextsOf(row.texts);
  // A position outside the text list leaves the edit's text unchanged.
  if (position >= 0 && static_cast<std::size_t>(position) < texts.size()) SetItemText(dialog, row.edit, texts[position]);
}

}  // namespace

void SetUpTrackbarRow(HWND dialog, const TrackbarSetting& row) {
  // The last position is the text count minus one: five texts give a range of 0 to 4.
  const int last = static_cast<int>(TextsOf(row.texts).size()) - 1;
  SendDlgItemMessageW(dialog, row.trackbar, TBM_SETRANGE, TRUE, MakeRange(0, last));
  SendDlgItemMessageW(dialog, row.trackbar, TBM_SETTICFREQ, kTickFrequency, 0);
  SendDlgItemMessageW(dialog, row.trackbar, TBM_SETLINESIZE, 0, kLineSize);
  SendDlgItemMessageW(dialog, row.trackbar, TBM_SETPAGESIZE, 0, kPageSize);
}

void ShowTrackbarRow(HWND dialog, const TrackbarSetting& row, const CheckedValue& value) {
  SetChecked(dialog, row.check, value.checked);
  SetTrackbarPos(dialog, row.trackbar, value.position);
  // The position is read back rather than taken from `value`, so the text matches the trackbar's
  // position after it has applied its range.
  ShowText(dialog, row, GetTrackbarPos(dialog, row.trackbar));
  EnableTrackbarValue(dialog, row, value.checked);
}

CheckedValue ReadTrackbarRow(HWND dialog, const TrackbarSetting& row) {
  return {IsChecked(dialog, row.check), GetTrackbarPos(dialog, row.trackbar)};
}

void EnableTrackbarValue(HWND dialog, const TrackbarSetting& row, bool enable) {
  // The check box is not in this list, so it stays enabled and can turn the row back on.
  for (int id : {row.edit, row.leftLabel, row.trackbar, row.rightLabel}) EnableItem(dialog, id, enable);
}

bool ShowTrackbarMove(HWND dialog, std::span<const TrackbarSetting> rows, HWND trackbar) {
  const int id = GetDlgCtrlID(trackbar);
  // The first row whose trackbar has this control id wins.
  for (const TrackbarSetting& row : rows) {
    if (row.trackbar != id) continue;
    ShowText(dialog, row, GetTrackbarPos(dialog, id));
    return true;
  }
  return false;
}

const TrackbarSetting* RowOfCheck(std::span<const TrackbarSetting> rows, int id) {
  for (const TrackbarSetting& row : rows) {
    // Returns the first matching row, or null when no row uses this check box.
    if (row.check == id) return &row;
  }
  return nullptr;
}

}  // namespace zk::ui
