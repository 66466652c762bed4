// Report-view list boxes of the module's dialogs, as rows of text cells.
#pragma once

#include <span>
#include <string>

#include "platform/windows/dialogs.h"

namespace zk::ui {

struct ListColumn {
  std::u16string title;
  int width;  // pixels
};

// Report view with full-row selection, and its columns in order.
void SetUpReportList(HWND dialog, int id, std::span<const ListColumn> columns);
void AppendRow(HWND dialog, int id, std::span<const std::u16string> cells);
int RowCount(HWND dialog, int id);
// The text of a cell, at most `chars` − 1 characters; empty outside the list.
std::u16string CellText(HWND dialog, int id, int row, int column, std::size_t chars = 260);
// The first selected row, −1 for none.
int SelectedRow(HWND dialog, int id);
void DeleteRow(HWND dialog, int id, int row);
void DeleteAllRows(HWND dialog, int id);

}  // namespace zk::ui
