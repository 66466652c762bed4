#include "driver/ui/list_view_rows.h"

#include <vector>

namespace zk::ui {

void SetUpReportList(HWND dialog, int id, std::span<const ListColumn> columns) {
  SendDlgItemMessageW(dialog, id, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::u16string title = columns[i].title;
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, columns[i].width, title.data(), 0, static_cast<int>(i)};
    SendDlgItemMessageW(dialog, id, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

void AppendRow(HWND dialog, int id, std::span<const std::u16string> cells) {
  if (cells.empty()) return;
  std::u16string first = cells[0];
  LVITEMW item{LVIF_TEXT, RowCount(dialog, id), 0, 0, 0, first.data(), 0, 0, 0};
  const auto row = SendDlgItemMessageW(dialog, id, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (row < 0) return;
  for (std::size_t i = 1; i < cells.size(); ++i) {
    std::u16string text = cells[i];
    LVITEMW cell{LVIF_TEXT, static_cast<int>(row), static_cast<int>(i), 0, 0, text.data(), 0, 0, 0};
    SendDlgItemMessageW(dialog, id, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
  }
}

int RowCount(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, LVM_GETITEMCOUNT, 0, 0)); }

std::u16string CellText(HWND dialog, int id, int row, int column, std::size_t chars) {
  if (row < 0 || chars == 0) return {};
  std::vector<char16_t> buffer(chars, 0);
  LVITEMW item{LVIF_TEXT, row, column, 0, 0, buffer.data(), static_cast<int>(chars), 0, 0};
  const auto length = SendDlgItemMessageW(dialog, id, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                          reinterpret_cast<LPARAM>(&item));
  return std::u16string(buffer.data(), static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
}

int SelectedRow(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void DeleteRow(HWND dialog, int id, int row) {
  if (row >= 0) SendDlgItemMessageW(dialog, id, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
}

void DeleteAllRows(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, LVM_DELETEALLITEMS, 0, 0); }

}  // namespace zk::ui
