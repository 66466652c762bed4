// Dialog 136's template: the trackbar rows and radio pairs of the settings
// table, and the three radio grids generated from their grid records.
#include <string>

#include "driver/ui/printer_settings_dialog.h"
#include "driver/ui/dialog_items.h"

namespace zk::ui {

namespace {

using namespace printer_settings;

constexpr int kCell = 10;   // a grid cell's radio button
constexpr int kPitch = 11;  // from one cell to the next
constexpr int kValueX = 172;

// A setting's texts and place: its check box, the two texts beside its
// values (end labels or radio buttons), its row.
struct RowText {
  int check;
  const char16_t* name;
  const char16_t* first;
  const char16_t* second;
  int y;
};
constexpr RowText kRows[] = {
    {4605, u"Resin K ink print level", u"Light", u"Dark", 8},
    {4610, u"UV ink print level", u"Light", u"Dark", 26},
    {4615, u"Special ink 2 print level", u"Light", u"Dark", 44},
    {4623, u"Resin K ink print mode", u"Standard", u"Fine", 64},
    {4629, u"MG Print(JIS)", u"Off", u"On", 80},
    {4635, u"Cooling time", u"Short", u"Long", 98},
};

const RowText& TextOf(int check) {
  for (const RowText& row : kRows) {
    if (row.check == check) return row;
  }
  return kRows[0];
}

void AddTrackbarRow(DialogTemplate& dialog, const TrackbarSetting& s, const RowText& text) {
  dialog.items.insert(dialog.items.end(), {
      Button(s.check, text.name, kCheck | WS_GROUP, 8, text.y, 96),
      Edit(s.edit, kShownValue, 108, text.y, 34),
      Label(s.leftLabel, text.first, 146, text.y + 2, 24),
      Slider(s.trackbar, kValueX, text.y, 170),
      Label(s.rightLabel, text.second, 346, text.y + 2, 30),
  });
}

void AddPair(DialogTemplate& dialog, const RadioPairSetting& s, const RowText& text) {
  dialog.items.insert(dialog.items.end(), {
      Button(s.check, text.name, kCheck | WS_GROUP, 8, text.y, 120),
      Button(s.first, text.first, kRadio | WS_GROUP | WS_TABSTOP, kValueX, text.y, 56),
      Button(s.second, text.second, kRadio, kValueX + 60, text.y, 56),
  });
}

// A grid's cells, column 0 at the right and row 0 at the bottom, with its
// axis labels: speed below, temperature at the left.
void AddGrid(DialogTemplate& dialog, const Grid& grid, int labels, int x0, int y0,
             const std::array<const char16_t*, kLabelsPerGrid>& texts) {
  const int width = grid.columns * kPitch;
  const int height = grid.rows * kPitch;
  dialog.items.insert(dialog.items.end(), {
      Label(labels, texts[0], x0, y0 + height + 2, 16, 8),
      Label(labels + 1, texts[1], x0 + width / 2 - 14, y0 + height + 2, 28, 8),
      Label(labels + 2, texts[2], x0 + width - 14, y0 + height + 2, 16, 8),
      Label(labels + 3, texts[3], x0 - 30, y0, 26, 8),
      Label(labels + 4, texts[4], x0 - 30, y0 + height / 2 - 5, 26, 8),
      Label(labels + 5, texts[5], x0 - 30, y0 + height - kPitch, 26, 8),
  });
  for (int row = grid.rows - 1; row >= 0; --row) {
    for (int column = grid.columns - 1; column >= 0; --column) {
      const bool first = row == grid.rows - 1 && column == grid.columns - 1;
      dialog.items.push_back(Button(grid.CellId(row, column), u"", kRadio | (first ? WS_GROUP | WS_TABSTOP : 0),
                                    x0 + (grid.columns - 1 - column) * kPitch,
                                    y0 + (grid.rows - 1 - row) * kPitch, kCell, kCell));
    }
  }
}

DialogTemplate Build() {
  DialogTemplate dialog = ModalDialogFrame(u"Printer settings", 400, 350);
  const auto trackbars = PrinterTrackbars();
  // The cooling time, last of the trackbars, comes after the pairs.
  for (const TrackbarSetting& s : trackbars.first(trackbars.size() - 1)) AddTrackbarRow(dialog, s, TextOf(s.check));
  for (const RadioPairSetting& s : PrinterRadioPairs()) AddPair(dialog, s, TextOf(s.check));
  AddTrackbarRow(dialog, trackbars.back(), TextOf(trackbars.back().check));

  const std::array<const char16_t*, kLabelsPerGrid> retransfer{u"+2", u"SPEED", u"-10", u"+2", u"TEMP", u"-3"};
  dialog.items.push_back(Button(kRetransferCheck, u"Retransfer", kCheck | WS_GROUP, 8, 118, 80));
  dialog.items.push_back(Button(kFrontGroup, u"Front side", BS_GROUPBOX | WS_GROUP, 6, 130, 192, 94));
  AddGrid(dialog, kFrontRetransferGrid, kFrontLabels, 40, 142, retransfer);
  dialog.items.push_back(Button(kBackGroup, u"Back side", BS_GROUPBOX | WS_GROUP, 202, 130, 192, 94));
  AddGrid(dialog, kBackRetransferGrid, kBackLabels, 236, 142, retransfer);
  dialog.items.insert(dialog.items.end(), {
      {ControlClass::kStatic, kRetransferText, u"Retransfer:", WS_GROUP, 8, 228, 50, 10},
      Label(kRetransferHint,
            u"Setting a value toward the top right end increases the transfer force, however heat deformation of "
            u"the card will also be greater.",
            60, 228, 332, 18),
      Button(kBendCheck, u"Bend remedy", kCheck | WS_GROUP, 8, 250, 80),
  });
  AddGrid(dialog, kBendGrid, kBendLabels, 40, 264, {u"+2", u"SPEED", u"-2", u"0", u"TEMP", u"-5"});
  // In the bend grid's group: choosing it clears the cells.
  dialog.items.push_back(Button(kDisableRemedy, u"Disable remedy", kRadio, 110, 264, 80));
  dialog.items.insert(dialog.items.end(), {
      {ControlClass::kStatic, kBendText, u"Bend remedy:", WS_GROUP, 110, 282, 60, 10},
      Label(kBendHint,
            u"Setting a value toward the top right end increases the bend remedy force, however impact of heat on "
            u"the card will also be greater.",
            110, 292, 280, 20),
  });
  return dialog;
}

}  // namespace

const DialogTemplate& PrinterSettingsTemplate() {
  static const DialogTemplate dialog = Build();
  return dialog;
}

}  // namespace zk::ui
