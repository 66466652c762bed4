/*
 * Wrappers that drive a dialog's report-view list by sending LVM_ messages to the control named by
 * dialog and id; nothing is kept between calls. SetUpList must come first to set the style and
 * columns. AppendRow then adds rows at the end and fills their sub-items, and the check-box calls
 * read and write the row's state image.
 */
#include "driver/ui/list_view_rows.h"

#include <algorithm>
#include <array>

#include "driver/ui/string_table.h"

namespace zk::ui {

namespace {

// With check boxes on, state image 1 draws an unchecked box and state image 2 a checked one.
// RowChecked compares against these exact masks.
constexpr UINT kUncheckedImage = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kCheckedImage = INDEXTOSTATEIMAGEMASK(2);

// Passes a record's address as LPARAM so callers can hand over column and item structures.
LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam, const void* lParam) {
  return SendDlgItemMessageW(dialog, id, message, wParam, reinterpret_cast<LPARAM>(lParam));
}

}  // namespace

void SetUpList(HWND dialog, int id, std::span<const ListColumn> columns, bool checkBoxes) {
  // With a wParam mask of 0, every extended style is replaced by this value, not added to the
  // existing ones.
  const DWORD extended = LVS_EX_FULLROWSELECT | (checkBoxes ? LVS_EX_CHECKBOXES : 0);
  SendDlgItemMessageW(dialog, id, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(extended));
  int at = 0;
  for (const ListColumn& column : columns) {
    // LVCOLUMNW takes a non-const, null-terminated pointer, which a string_view does not
    // guarantee, so the text is copied first.
    std::u16string text(column.text);
    // The fields in order are mask, fmt, cx (width), pszText, cchTextMax and iSubItem, so each
    // column's sub-item is its position.
    LVCOLUMNW record{LVCF_TEXT | LVCF_WIDTH, 0, column.width, text.data(), 0, at};
    Send(dialog, id, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at++), &record);
  }
}

int AppendRow(HWND dialog, int id, std::span<const std::u16string> cells) {
  std::u16string first = cells.empty() ? std::u16string() : cells.front();
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // Asks for the end of the list; the index actually used is LVM_INSERTITEMW's result, which is
  // returned.
  item.iItem = RowCount(dialog, id);
  item.pszText = first.data();
  const int row = static_cast<int>(Send(dialog, id, LVM_INSERTITEMW, 0, &item));
  // A failed insert returns -1, and no sub-items are written.
  if (row < 0) return row;
  for (std::size_t column = 1; column < cells.size(); ++column) {
    std::u16string text = cells[column];
    LVITEMW cell{};
    cell.iSubItem = static_cast<int>(column);
    cell.pszText = text.data();
    Send(dialog, id, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), &cell);
  }
  return row;
}

int RowCount(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, LVM_GETITEMCOUNT, 0, 0)); }

std::u16string CellText(HWND dialog, int id, int row, int column) {
  // Text longer than the buffer comes back cut to kTextChars.
  std::array<WCHAR, kTextChars> buffer{};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  const auto length = Send(dialog, id, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), &item);
  // A negative result is clamped to 0, giving an empty string.
  return std::u16string(buffer.data(), static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
}

int SelectedRow(HWND dialog, int id) {
  // A start of -1 searches from the first row; the result is -1 when no row is selected.
  return static_cast<int>(SendDlgItemMessageW(dialog, id, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void DeleteRow(HWND dialog, int id, int row) {
  SendDlgItemMessageW(dialog, id, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
}

void DeleteAllRows(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, LVM_DELETEALLITEMS, 0, 0); }

bool RowChecked(HWND dialog, int id, int row) {
  // A row whose state image is 0 (none) reads as unchecked.
  return static_cast<UINT>(SendDlgItemMessageW(dialog, id, LVM_GETITEMSTATE, static_cast<WPARAM>(row),
                                               LVIS_STATEIMAGEMASK)) == kCheckedImage;
}

void SetRowChecked(HWND dialog, int id, int row, bool checked) {
  LVITEMW item{};
  item.state = checked ? kCheckedImage : kUncheckedImage;
  item.stateMask = LVIS_STATEIMAGEMASK;
  Send(dialog, id, LVM_SETITEMSTATE, static_cast<WPARAM>(row), &item);
}

std::vector<bool> CheckedRows(HWND dialog, int id) {
  std::vector<bool> checked(static_cast<std::size_t>(std::max(RowCount(dialog, id), 0)));
  for (std::size_t row = 0; row < checked.size(); ++row) checked[row] = RowChecked(dialog, id, static_cast<int>(row));
  return checked;
}

}  // namespace zk::ui
