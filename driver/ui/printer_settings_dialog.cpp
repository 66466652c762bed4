// Dialog 136: the printer settings the job sends as its items. The controls
// show a PrinterSettingsState; the table's rules open it from the record and
// store it back on OK.
#include <array>

#include "driver/ui/dialog_controls.h"
#include "driver/ui/dialog_protocol.h"
#include "driver/ui/printer_settings_dialog.h"
#include "driver/ui/trackbar_rows.h"

namespace zk::ui {

namespace {

using namespace printer_settings;

// Help ids for the dialog protocol. A trackbar row's check box and trackbar share one id (4605 and
// 4608 are the first row's check box and trackbar in the settings table), and a radio pair's check
// box and both radios share one.
constexpr std::array<HelpPair, 16> kHelp{{{4605, 1602}, {4608, 1602}, {4610, 1603}, {4613, 1603},
                                          {4615, 1604}, {4618, 1604}, {4623, 1606}, {4624, 1606},
                                          {4625, 1606}, {4629, 1608}, {4630, 1608}, {4631, 1608},
                                          {4635, 1610}, {4638, 1610}, {kRetransferCheck, 1611}, {kBendCheck, 1612}}};

// Indices into kGrids, compared with GridCell::grid as CellOfControl returns it.
constexpr std::size_t kFront = 0;
constexpr std::size_t kBack = 1;
constexpr std::size_t kBend = 2;

// Covers every cell of the grid and the kLabelsPerGrid labels whose ids run on from `labels`.
void EnableGrid(HWND dialog, const Grid& grid, int labels, bool enable) {
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) EnableItem(dialog, grid.CellId(row, column), enable);
  }
  for (int i = 0; i < kLabelsPerGrid; ++i) EnableItem(dialog, labels + i, enable);
}

// The retransfer check box itself stays enabled, so it can turn the grids back on.
void EnableRetransfer(HWND dialog, bool enable) {
  EnableItem(dialog, kFrontGroup, enable);
  EnableItem(dialog, kBackGroup, enable);
  EnableGrid(dialog, kFrontRetransferGrid, kFrontLabels, enable);
  EnableGrid(dialog, kBackRetransferGrid, kBackLabels, enable);
}

// The disable-remedy radio goes with the grid it shares a radio group with; the bend check box
// stays enabled.
void EnableBend(HWND dialog, bool enable) {
  EnableGrid(dialog, kBendGrid, kBendLabels, enable);
  EnableItem(dialog, kDisableRemedy, enable);
}

// A pair's two radio buttons, on with its check box.
void EnablePair(HWND dialog, const RadioPairSetting& pair, bool enable) {
  EnableItem(dialog, pair.first, enable);
  EnableItem(dialog, pair.second, enable);
}

// Checks one cell of the grid (none when `row` is −1) and clears the others.
void SelectCell(HWND dialog, const Grid& grid, int row, int column) {
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) SetChecked(dialog, grid.CellId(r, c), r == row && c == column);
  }
}

struct Cell {
  int row;
  int column;
};
// Scans row by row from row 0, column 0 and returns the first checked cell. None when nothing is
// checked, which Read takes as "keep the record's value".
std::optional<Cell> SelectedCell(HWND dialog, const Grid& grid) {
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      if (IsChecked(dialog, grid.CellId(r, c))) return Cell{r, c};
    }
  }
  return std::nullopt;
}

void ShowRetransfer(HWND dialog, const PrinterSettingsState& state) {
  SelectCell(dialog, kFrontRetransferGrid, state.retransferRow, state.frontColumn);
  SelectCell(dialog, kBackRetransferGrid, state.retransferRow, state.backColumn);
}

// Puts a whole state on the controls and enables each part to match its check box; Fill calls it
// once, after the trackbars are set up.
void Show(HWND dialog, const PrinterSettingsState& state) {
  const auto rows = PrinterTrackbars();
  for (std::size_t i = 0; i < rows.size(); ++i) ShowTrackbarRow(dialog, rows[i], state.trackbars[i]);
  const auto pairs = PrinterRadioPairs();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const CheckedValue& value = state.pairs[i];
    SetChecked(dialog, pairs[i].check, value.checked);
    // A position other than 0 or 1 leaves both radios unchecked.
    SetChecked(dialog, pairs[i].first, value.position == 0);
    SetChecked(dialog, pairs[i].second, value.position == 1);
    EnablePair(dialog, pairs[i], value.checked);
  }
  SetChecked(dialog, kRetransferCheck, state.retransfer);
  // The cells are selected even while retransfer is off and then disabled, so turning it on shows
  // the record's cells.
  ShowRetransfer(dialog, state);
  EnableRetransfer(dialog, state.retransfer);
  SetChecked(dialog, kBendCheck, state.bend);
  SetChecked(dialog, kDisableRemedy, state.disableRemedy);
  // Disable remedy passes row −1, which clears every bend cell.
  SelectCell(dialog, kBendGrid, state.disableRemedy ? -1 : state.bendRow, state.bendColumn);
  EnableBend(dialog, state.bend);
}

// What the controls show, over the record's state: a value no control can
// show (a cell outside its grid) stays as the record has it.
PrinterSettingsState Read(HWND dialog, const SheetContext& context) {
  PrinterSettingsState state = OpenPrinterSettings(context.working->devmode.printerSettings);
  const auto rows = PrinterTrackbars();
  for (std::size_t i = 0; i < rows.size(); ++i) state.trackbars[i] = ReadTrackbarRow(dialog, rows[i]);
  const auto pairs = PrinterRadioPairs();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // A pair with neither radio checked reads as position 0, the first radio.
    state.pairs[i] = {IsChecked(dialog, pairs[i].check), IsChecked(dialog, pairs[i].second) ? 1 : 0};
  }
  state.retransfer = IsChecked(dialog, kRetransferCheck);
  // The row comes from the front grid only; the back grid adds just its column, since Show keeps
  // both on one row.
  if (const auto front = SelectedCell(dialog, kFrontRetransferGrid)) {
    state.retransferRow = front->row;
    state.frontColumn = front->column;
  }
  if (const auto back = SelectedCell(dialog, kBackRetransferGrid)) state.backColumn = back->column;
  state.bend = IsChecked(dialog, kBendCheck);
  state.disableRemedy = IsChecked(dialog, kDisableRemedy);
  // When a bend cell and the remedy radio both read checked, the cell wins and disableRemedy is
  // cleared.
  if (const auto cell = SelectedCell(dialog, kBendGrid)) {
    state.disableRemedy = false;
    state.bendRow = cell->row;
    state.bendColumn = cell->column;
  }
  return state;
}

void Fill(HWND dialog, SheetContext& context) {
  // Each row is set up before Show places the record's values on it.
  for (const TrackbarSetting& row : PrinterTrackbars()) SetUpTrackbarRow(dialog, row);
  Show(dialog, OpenPrinterSettings(context.working->devmode.printerSettings));
}

// Always accepts: Read only takes what the controls show, so nothing is refused here.
bool Ok(HWND dialog, SheetContext& context) {
  StorePrinterSettings(Read(dialog, context), context.working->devmode.printerSettings);
  return true;
}

// Handles clicks only. Check boxes change only what is enabled; a grid cell click changes the
// selection. Any id matched by none of these returns FALSE.
INT_PTR Command(HWND dialog, SheetContext& context, int id, WORD code) {
  if (code != BN_CLICKED) return FALSE;
  if (const TrackbarSetting* row = RowOfCheck(PrinterTrackbars(), id)) {
    EnableTrackbarValue(dialog, *row, IsChecked(dialog, id));
    return TRUE;
  }
  for (const RadioPairSetting& pair : PrinterRadioPairs()) {
    if (pair.check != id) continue;
    EnablePair(dialog, pair, IsChecked(dialog, id));
    return TRUE;
  }
  if (id == kRetransferCheck) {
    EnableRetransfer(dialog, IsChecked(dialog, id));
    return TRUE;
  }
  if (id == kBendCheck) {
    EnableBend(dialog, IsChecked(dialog, id));
    return TRUE;
  }
  const auto cell = CellOfControl(id);
  if (!cell) return FALSE;
  if (cell->grid == kFront || cell->grid == kBack) {
    // Both sides share one temperature row.
    PrinterSettingsState state = Read(dialog, context);
    SelectRetransferCell(state, *cell);
    ShowRetransfer(dialog, state);
  } else if (cell->grid == kBend) {
    // Selects only the clicked cell and clears the remedy radio, so the bend setting reads as this
    // cell.
    SelectCell(dialog, kBendGrid, cell->row, cell->column);
    SetChecked(dialog, kDisableRemedy, false);
  }
  return TRUE;
}

// lParam of WM_HSCROLL is the trackbar's window; ShowTrackbarMove reports whether it belongs to
// one of the rows.
INT_PTR Other(HWND dialog, SheetContext&, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_HSCROLL) return FALSE;
  return ShowTrackbarMove(dialog, PrinterTrackbars(), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
}

}  // namespace

INT_PTR PrinterSettingsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The steps are built once; RunDialogProtocol routes each message to them.
  static constexpr DialogSteps kSteps{kHelp, &Fill, &Ok, &Command, &Other};
  return RunDialogProtocol(dialog, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
