// Dialog 133 "Look up table": the named table files the user keeps, with at
// most one checked as the table the job uses.
#include <array>
#include <string>
#include <vector>

#include "driver/ui/dialog_controls.h"
#include "driver/ui/dialog_items.h"
#include "driver/ui/dialog_protocol.h"
#include "driver/ui/list_view_rows.h"
#include "driver/ui/lut_rules.h"
#include "driver/ui/print_dialogs.h"
#include "driver/ui/string_table.h"
#include "platform/text/fixed_field.h"

namespace zk::ui {

namespace {

using namespace lut;

// Help contexts of the dialog's controls, handed to RunDialogProtocol through kSteps.
constexpr std::array<HelpPair, 7> kHelp{{{kList, 1301},
                                         {kLutNameEdit, 1302},
                                         {kFile, 1303},
                                         {kLutSelectButton, 1304},
                                         {kAdd, 1305},
                                         {kDelete, 1306},
                                         {kDeleteAll, 1307}}};

// Column 0 holds only the check box: its header and cell text are empty and it is 20 wide.
constexpr int kNameColumn = 1;
constexpr int kPathColumn = 2;
constexpr int kNameChars = 30;
// Each filter is a display text and a pattern, each ending in a null; the literal's own terminator
// closes the list with the second null.
constexpr WCHAR kFilter[] = u"CSV files (*.CSV)\0*.CSV\0LUT files (*.LUT)\0*.LUT\0";

// Called after every change to the row count, so Add turns off once the list holds
// settings::kLutEntries rows.
void UpdateButtons(HWND dialog) {
  const ListButtons on = LutButtons(static_cast<std::size_t>(RowCount(dialog, kList)));
  EnableItem(dialog, kAdd, on.add);
  EnableItem(dialog, kDelete, on.remove);
  EnableItem(dialog, kDeleteAll, on.removeAll);
}

void AppendEntry(HWND dialog, std::u16string_view name, std::u16string_view path) {
  // The empty first cell leaves column 0 showing only the row's check box.
  const std::array<std::u16string, 3> cells{u"", std::u16string(name), std::u16string(path)};
  AppendRow(dialog, kList, cells);
}

// The hidden kIndex edit holds the checked row's index while the dialog is open; CheckChanged and
// Delete update it and Ok reads it back.
void Fill(HWND dialog, SheetContext& context) {
  const settings::LutSettings& lut = context.working->devmode.lut;
  const std::array<std::u16string, 2> titles{LoadText(617), LoadText(618)};
  const std::array<ListColumn, 3> columns{{{u"", 20}, {titles[0], 100}, {titles[1], 1600}}};
  SetUpList(dialog, kList, columns, true);
  ShowWindow(GetDlgItem(dialog, kIndex), SW_HIDE);
  // The index first: checking its row below then keeps it.
  SetItemInt(dialog, kIndex, lut.lutIndex);
  // Stops at the first saved entry whose name or path is empty, so entries after a gap are not
  // shown.
  const std::size_t rows = LutRowsShown(lut);
  for (std::size_t row = 0; row < rows; ++row) {
    AppendEntry(dialog, text::FieldText(lut.lutNames[row]), text::FieldText(lut.lutPaths[row]));
  }
  if (lut.lutIndex >= 0 && static_cast<std::size_t>(lut.lutIndex) < rows) {
    SetRowChecked(dialog, kList, lut.lutIndex, true);
  }
  SendDlgItemMessageW(dialog, kLutNameEdit, EM_LIMITTEXT, kNameChars, 0);
  UpdateButtons(dialog);
}

// A check box changed: one row at most stays checked, and it is the
// selection.
void CheckChanged(HWND dialog) {
  // Writing back only the rows that differ matters because SetRowChecked raises LVN_ITEMCHANGED
  // again. For example, with selection 2 the user checks row 5: row 2 is cleared and 5 is
  // returned, the re-entry then finds only row 5 checked, which equals the selection, so nothing
  // differs and it settles.
  std::vector<bool> checked = CheckedRows(dialog, kList);
  const std::vector<bool> before = checked;
  const std::int32_t selection = LutSelectionAfterChange(GetItemInt(dialog, kIndex), checked);
  SetItemInt(dialog, kIndex, selection);
  for (std::size_t row = 0; row < checked.size(); ++row) {
    if (checked[row] != before[row]) SetRowChecked(dialog, kList, static_cast<int>(row), checked[row]);
  }
}

INT_PTR Add(HWND dialog, SheetContext& context) {
  const std::u16string typed = GetItemText(dialog, kLutNameEdit);
  const std::u16string path = GetItemText(dialog, kFile);
  std::vector<std::u16string> names;
  // Names are read from column 1 for the duplicate check.
  for (int row = 0, n = RowCount(dialog, kList); row < n; ++row) names.push_back(CellText(dialog, kList, row, kNameColumn));
  if (const auto refusal = CheckLutAdd(typed, path, names)) {
    // KeepPage shows the message, focuses the control the refusal names and answers TRUE.
    return KeepPage(dialog, context, refusal->message, refusal->focus);
  }
  // The row keeps the cut name, the same form CheckLutAdd compared.
  AppendEntry(dialog, LutNameRead(typed), path);
  UpdateButtons(dialog);
  return TRUE;
}

INT_PTR Command(HWND dialog, SheetContext& context, int id, WORD code) {
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kLutSelectButton:
      ChooseExistingFile(dialog, kFile, kFilter);
      return TRUE;
    case kAdd:
      return Add(dialog, context);
    case kDelete:
      // Delete acts on the highlighted row, not the checked one. Because later rows shift up, the
      // index is recomputed: if row 3 is checked and row 1 is deleted, kIndex becomes 2.
      if (const int row = SelectedRow(dialog, kList); row >= 0) {
        DeleteRow(dialog, kList, row);
        SetItemInt(dialog, kIndex, LutSelectionAfterDelete(CheckedRows(dialog, kList)));
      }
      UpdateButtons(dialog);
      return TRUE;
    case kDeleteAll:
      DeleteAllRows(dialog, kList);
      SetItemInt(dialog, kIndex, -1);
      UpdateButtons(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR Other(HWND dialog, SheetContext&, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY) return FALSE;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
  // Only item changes from the table list are handled.
  if (change == nullptr || static_cast<int>(change->hdr.idFrom) != kList || change->hdr.code != LVN_ITEMCHANGED) {
    return FALSE;
  }
  // Only a check box moves the selection: highlighting a row does not.
  if (((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) != 0) CheckChanged(dialog);
  return TRUE;
}

bool Ok(HWND dialog, SheetContext& context) {
  settings::LutSettings& lut = context.working->devmode.lut;
  // A negative count reads as 0, and the list is capped at the record's entry count.
  const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(std::max(RowCount(dialog, kList), 0)),
                                                 settings::kLutEntries);
  // Every entry is zeroed first, so the entries after the list stay empty and LutRowsShown stops
  // there on the next open.
  for (std::size_t row = 0; row < settings::kLutEntries; ++row) {
    lut.lutNames[row].fill(0);
    lut.lutPaths[row].fill(0);
    if (row >= rows) continue;
    text::CopyToField(lut.lutNames[row], CellText(dialog, kList, static_cast<int>(row), kNameColumn));
    text::CopyToField(lut.lutPaths[row], CellText(dialog, kList, static_cast<int>(row), kPathColumn));
  }
  lut.lutIndex = GetItemInt(dialog, kIndex);
  return true;
}

}  // namespace

DialogTemplate LutDialogTemplate() {
  DialogTemplate dialog = ModalDialogFrame(u"Look up table", 290, 200);
  const auto list = ListWithButtons(kList, 110, kAdd, kDelete, kDeleteAll);
  dialog.items.insert(dialog.items.end(), list.begin(), list.end());
  dialog.items.insert(dialog.items.end(), {
      EditField(kIndex, 7, 7, 20),
      Label(4303, u"Name:", 7, 126, 24),
      EditField(kLutNameEdit, 34, 124, 120),
      Label(4305, u"File:", 7, 146, 24),
      EditField(kFile, 34, 144, 187, ES_READONLY),
      PushButton(kLutSelectButton, u"Select...", 230, 143),
  });
  return dialog;
}

INT_PTR LutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Bundles the help table and the step functions for RunDialogProtocol to dispatch.
  static constexpr DialogSteps kSteps{kHelp, &Fill, &Ok, &Command, &Other};
  return RunDialogProtocol(dialog, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
