// The report-view list operations of the module's dialogs, each on a dialog
// window and a list view's id: columns, rows of texts, the highlighted row
// and the rows' check boxes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/dialogs.h"

namespace zk::ui {

// Report view with full-row selection (and a check box per row when asked),
// and the columns with their widths in pixels.
struct ListColumn {
  std::u16string_view text;
  int width;
};
void SetUpList(HWND dialog, int id, std::span<const ListColumn> columns, bool checkBoxes = false);

// Appends a row of cells (the first the row's own text); its index.
int AppendRow(HWND dialog, int id, std::span<const std::u16string> cells);
int RowCount(HWND dialog, int id);
std::u16string CellText(HWND dialog, int id, int row, int column);
// The highlighted row, -1 none.
int SelectedRow(HWND dialog, int id);
void DeleteRow(HWND dialog, int id, int row);
void DeleteAllRows(HWND dialog, int id);

bool RowChecked(HWND dialog, int id, int row);
void SetRowChecked(HWND dialog, int id, int row, bool checked);
std::vector<bool> CheckedRows(HWND dialog, int id);

}  // namespace zk::ui
