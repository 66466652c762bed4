// List views in report view: columns and rows of cells, each row with its
// state bits and data. A row's state changes only after the parent lets it
// (LVN_ITEMCHANGING) and the parent hears of every change (LVN_ITEMCHANGED),
// from the user or from LVM_SETITEMSTATE alike.
#include "platform/windows/controls/control_table.h"

#include <algorithm>
#include <vector>

namespace zk::windows::controls {
namespace {

// A row's first cell is the item's own text and any later cells are its subitems. The state holds
// the LVIS_ bits, with the check box image index inside LVIS_STATEIMAGEMASK.
struct Row {
  std::vector<std::u16string> cells;
  UINT state = 0;
  LPARAM data = 0;
};

// extended holds the LVS_EX_ bits. Only check boxes change how rows are kept.
struct ListViewState {
  std::vector<std::u16string> columns;
  std::vector<Row> rows;
  DWORD extended = 0;
};

// One state per window, made on WM_CREATE and erased on WM_DESTROY. The table is allocated and
// never destroyed, so it stays usable during static teardown.
StateTable<ListViewState>& Views() {
  static auto& table = *new StateTable<ListViewState>;
  return table;
}

// State image index 1 draws an empty box and 2 a checked one. A row whose image bits are 0 shows
// no box.
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);

// Sets the `mask` bits of row `index` to `state`'s, asking and telling the
// parent; whether the row changed.
bool ChangeState(HWND window, int index, UINT state, UINT mask) {
  // Takes the state and data together. A negative or too large index, such as -1, gives nothing.
  const auto current = Views().Read(window, [&](const ListViewState& s) -> std::optional<std::pair<UINT, LPARAM>> {
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return std::nullopt;
    const Row& row = s.rows[static_cast<std::size_t>(index)];
    return std::pair(row.state, row.data);
  });
  if (!current) return false;
  const UINT before = current->first;
  // Only the masked bits move. For example, before LVIS_SELECTED|LVIS_FOCUSED, mask LVIS_SELECTED
  // and state 0 give after LVIS_FOCUSED.
  const UINT after = (before & ~mask) | (state & mask);
  // An unchanged row is not reported to the parent at all.
  if (after == before) return false;
  // Fields in order: the row, subitem 0, the new state, the old state, LVIF_STATE changed, no
  // point, and the row's data.
  NMLISTVIEW change{{}, index, 0, after, before, LVIF_STATE, {0, 0}, current->second};
  // A nonzero answer to LVN_ITEMCHANGING vetoes the change.
  if (NotifyParent(window, LVN_ITEMCHANGING, change.hdr) != 0) return false;
  Views().With(window, [&](ListViewState& s) {
    // The parent answered between the read and this write, so the row is checked again before it
    // is set.
    if (index < static_cast<int>(s.rows.size())) s.rows[static_cast<std::size_t>(index)].state = after;
  });
  // The same structure, already filled in, goes out as LVN_ITEMCHANGED.
  NotifyParent(window, LVN_ITEMCHANGED, change.hdr);
  return true;
}

// Every row, or one: LVM_SETITEMSTATE takes -1 for all of them.
void SetState(HWND window, int index, UINT state, UINT mask) {
  // A negative index other than -1 also lands in the loop below.
  if (index >= 0) {
    ChangeState(window, index, state, mask);
    return;
  }
  // The count is read once. Rows removed while the parent answers are skipped by ChangeState's own
  // range check.
  const int count = Views().Read(window, [](const ListViewState& s) { return static_cast<int>(s.rows.size()); });
  for (int i = 0; i < count; ++i) ChangeState(window, i, state, mask);
}

// A click on a row: only that row is selected and focused.
void PickRow(HWND window, int index) {
  const int count = Views().Read(window, [](const ListViewState& s) { return static_cast<int>(s.rows.size()); });
  if (index < 0 || index >= count) return;
  // The other rows are cleared first, so the parent hears of each deselection before the new
  // selection. Each change can be vetoed on its own.
  for (int i = 0; i < count; ++i) {
    if (i != index) ChangeState(window, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  ChangeState(window, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Copies at most cchTextMax - 1 characters and ends them with a zero; returns the count copied.
// For example, "abcdef" into a 4-character buffer gives "abc" and 3. With no buffer it returns 0.
LRESULT CopyText(const std::u16string& text, LVITEMW& item) {
  if (item.pszText == nullptr || item.cchTextMax <= 0) return 0;
  const auto n = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
  std::copy_n(text.begin(), n, item.pszText);
  item.pszText[n] = 0;
  return static_cast<LRESULT>(n);
}

// A missing cell reads as empty text, so rows shorter than the columns show blanks.
std::u16string Cell(const Row& row, int column) {
  return column >= 0 && static_cast<std::size_t>(column) < row.cells.size() ? row.cells[column] : std::u16string();
}

}  // namespace

// Builds a ControlState from a copy of the window's state; nothing when the window has none.
std::optional<ControlState> ListViewStateOf(HWND window) {
  const auto state = Views().Copy(window);
  if (!state) return std::nullopt;
  ControlState view;
  view.columns = state->columns;
  view.checkBoxes = (state->extended & LVS_EX_CHECKBOXES) != 0;
  view.fullRowSelect = (state->extended & LVS_EX_FULLROWSELECT) != 0;
  for (const Row& row : state->rows) {
    // items takes each row's first cell.
    view.items.push_back(Cell(row, 0));
    view.cells.push_back(row.cells);
    view.rowSelected.push_back((row.state & LVIS_SELECTED) != 0);
    // A row counts as checked only when its image index is exactly 2.
    view.rowChecked.push_back((row.state & LVIS_STATEIMAGEMASK) == kChecked);
    // selection records only the first selected row.
    if (view.selection < 0 && view.rowSelected.back()) view.selection = static_cast<int>(view.items.size() - 1);
  }
  return view;
}

LRESULT ListViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // lParam is read as an LVITEMW for the item messages. Each case that uses it checks it for null
  // first.
  auto* item = reinterpret_cast<LVITEMW*>(lParam);
  switch (message) {
    case WM_CREATE:
      // An empty update, which creates the window's state.
      Views().With(window, [](ListViewState&) {});
      return 0;
    case WM_DESTROY:
      Views().Erase(window);
      return 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      return Views().With(window, [&](ListViewState& s) {
        // A zero wParam changes every bit. For example, before LVS_EX_CHECKBOXES, wParam 0 and
        // lParam LVS_EX_FULLROWSELECT give only LVS_EX_FULLROWSELECT.
        const DWORD mask = wParam == 0 ? 0xFFFFFFFFu : static_cast<DWORD>(wParam);
        const DWORD before = s.extended;
        s.extended = (before & ~mask) | (static_cast<DWORD>(lParam) & mask);
        // Check boxes start unchecked.
        if ((s.extended & LVS_EX_CHECKBOXES) != 0) {
          for (Row& row : s.rows) {
            if ((row.state & LVIS_STATEIMAGEMASK) == 0) row.state |= kUnchecked;
          }
        }
        // Answers the former extended style.
        return static_cast<LRESULT>(before);
      });
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return Views().Read(window, [](const ListViewState& s) { return static_cast<LRESULT>(s.extended); });
    case LVM_INSERTCOLUMNW: {
      const auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (column == nullptr) return -1;
      return Views().With(window, [&](ListViewState& s) -> LRESULT {
        // An index past the end appends. With 2 columns, wParam 5 inserts at 2 and answers 2.
        const auto at = std::min(static_cast<std::size_t>(wParam), s.columns.size());
        s.columns.insert(s.columns.begin() + static_cast<std::ptrdiff_t>(at),
                         (column->mask & LVCF_TEXT) != 0 && column->pszText != nullptr ? column->pszText : u"");
        return static_cast<LRESULT>(at);
      });
    }
    case LVM_INSERTITEMW:
      // A negative row index is refused with -1.
      if (item == nullptr || item->iItem < 0) return -1;
      return Views().With(window, [&](ListViewState& s) -> LRESULT {
        Row row;
        // Only the first cell is set here; subitems come with LVM_SETITEMTEXTW or LVM_SETITEMW.
        row.cells.push_back((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr ? item->pszText : u"");
        if ((item->mask & LVIF_PARAM) != 0) row.data = item->lParam;
        // Only the state bits named in stateMask are kept, and the parent is not asked.
        if ((item->mask & LVIF_STATE) != 0) row.state = item->state & item->stateMask;
        if ((s.extended & LVS_EX_CHECKBOXES) != 0 && (row.state & LVIS_STATEIMAGEMASK) == 0) row.state |= kUnchecked;
        // As with columns, an index past the end appends, and the index used is answered.
        const auto at = std::min(static_cast<std::size_t>(item->iItem), s.rows.size());
        s.rows.insert(s.rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
        return static_cast<LRESULT>(at);
      });
    case LVM_SETITEMTEXTW:
      if (item == nullptr || item->iSubItem < 0) return FALSE;
      return Views().With(window, [&](ListViewState& s) -> LRESULT {
        // wParam is the row; iSubItem picks the cell.
        if (wParam >= s.rows.size()) return FALSE;
        auto& cells = s.rows[wParam].cells;
        // Cells are grown up to the subitem, and the gap fills with empty texts.
        if (cells.size() <= static_cast<std::size_t>(item->iSubItem)) cells.resize(item->iSubItem + 1);
        cells[static_cast<std::size_t>(item->iSubItem)] = item->pszText != nullptr ? item->pszText : u"";
        return TRUE;
      });
    case LVM_GETITEMTEXTW:
      if (item == nullptr) return 0;
      return Views().Read(window, [&](const ListViewState& s) -> LRESULT {
        // Answers the characters copied, or 0 for an unknown row.
        return wParam < s.rows.size() ? CopyText(Cell(s.rows[wParam], item->iSubItem), *item) : 0;
      });
    case LVM_GETITEMW:
      if (item == nullptr) return FALSE;
      return Views().Read(window, [&](const ListViewState& s) -> LRESULT {
        if (item->iItem < 0 || item->iItem >= static_cast<int>(s.rows.size())) return FALSE;
        const Row& row = s.rows[static_cast<std::size_t>(item->iItem)];
        if ((item->mask & LVIF_TEXT) != 0) CopyText(Cell(row, item->iSubItem), *item);
        if ((item->mask & LVIF_STATE) != 0) item->state = row.state & item->stateMask;
        if ((item->mask & LVIF_PARAM) != 0) item->lParam = row.data;
        return TRUE;
      });
    case LVM_SETITEMW:
      if (item == nullptr) return FALSE;
      // Text and data change at once, without notifying; only state goes through the parent.
      if ((item->mask & (LVIF_TEXT | LVIF_PARAM)) != 0) {
        const bool found = Views().With(window, [&](ListViewState& s) {
          if (item->iItem < 0 || item->iItem >= static_cast<int>(s.rows.size())) return false;
          Row& row = s.rows[static_cast<std::size_t>(item->iItem)];
          if ((item->mask & LVIF_PARAM) != 0) row.data = item->lParam;
          if ((item->mask & LVIF_TEXT) != 0) {
            if (row.cells.size() <= static_cast<std::size_t>(item->iSubItem)) row.cells.resize(item->iSubItem + 1);
            row.cells[static_cast<std::size_t>(item->iSubItem)] = item->pszText != nullptr ? item->pszText : u"";
          }
          return true;
        });
        // An unknown row fails before any state is touched.
        if (!found) return FALSE;
      }
      // A vetoed or unchanged state still answers TRUE.
      if ((item->mask & LVIF_STATE) != 0) ChangeState(window, item->iItem, item->state, item->stateMask);
      return TRUE;
    case LVM_SETITEMSTATE:
      if (item == nullptr) return FALSE;
      // wParam -1, read as signed, sets every row.
      SetState(window, static_cast<int>(static_cast<LONG_PTR>(wParam)), item->state, item->stateMask);
      return TRUE;
    case LVM_GETITEMSTATE:
      return Views().Read(window, [&](const ListViewState& s) -> LRESULT {
        // lParam is the mask of bits wanted; an unknown row gives 0.
        return wParam < s.rows.size() ? static_cast<LRESULT>(s.rows[wParam].state & static_cast<UINT>(lParam)) : 0;
      });
    case LVM_GETNEXTITEM:
      return Views().Read(window, [&](const ListViewState& s) -> LRESULT {
        // Flags other than selected and focused are ignored. With neither flag, every row matches.
        const UINT wanted = static_cast<UINT>(lParam) & (LVNI_SELECTED | LVNI_FOCUSED);
        // The search starts after wParam, so -1 starts at row 0 and 2 starts at row 3.
        for (std::size_t i = static_cast<std::size_t>(static_cast<LONG_PTR>(wParam) + 1); i < s.rows.size(); ++i) {
          if ((s.rows[i].state & wanted) == wanted) return static_cast<LRESULT>(i);
        }
        return -1;
      });
    case LVM_GETITEMCOUNT:
      return Views().Read(window, [](const ListViewState& s) { return static_cast<LRESULT>(s.rows.size()); });
    case LVM_DELETEITEM:
      return Views().With(window, [&](ListViewState& s) -> LRESULT {
        // Rows are removed without telling the parent.
        if (wParam >= s.rows.size()) return FALSE;
        s.rows.erase(s.rows.begin() + static_cast<std::ptrdiff_t>(wParam));
        return TRUE;
      });
    case LVM_DELETEALLITEMS:
      Views().With(window, [](ListViewState& s) { s.rows.clear(); });
      return TRUE;
    case kUserSelect:
      SetFocus(window);
      PickRow(window, static_cast<int>(wParam));
      return 0;
    case kUserCheckRow: {
      // A click on a row's check box is a click on the list: it takes the
      // keyboard, so typing after it does not go on in the field left.
      SetFocus(window);
      const auto state = Views().Read(window, [&](const ListViewState& s) -> std::optional<UINT> {
        // Nothing happens without check boxes or for an unknown row.
        if ((s.extended & LVS_EX_CHECKBOXES) == 0 || wParam >= s.rows.size()) return std::nullopt;
        return s.rows[wParam].state & LVIS_STATEIMAGEMASK;
      });
      // Checked becomes unchecked, and any other image becomes checked, through the parent's veto.
      if (state) ChangeState(window, static_cast<int>(wParam), *state == kChecked ? kUnchecked : kChecked,
                             LVIS_STATEIMAGEMASK);
      return 0;
    }
    case kUserKey: {
      // The focused row is found by asking this procedure itself; -1 when no row has focus.
      const int focused = static_cast<int>(ListViewProcedure(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                             LVNI_FOCUSED));
      // With no focused row, the down key picks row 0.
      if (wParam == VK_DOWN) PickRow(window, focused + 1);
      if (wParam == VK_UP && focused > 0) PickRow(window, focused - 1);
      // Space toggles the focused row's box, the same as a click on it.
      if (wParam == VK_SPACE && focused >= 0) ListViewProcedure(window, kUserCheckRow, focused, 0);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace zk::windows::controls
