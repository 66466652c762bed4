// Page 105's template: the mode list and the five trackbar rows of each
// laminator side, from the settings table.
#include <string>

#include "driver/ui/dialog_items.h"
#include "driver/ui/laminate_page.h"
#include "driver/ui/printer_settings_table.h"

namespace zk::ui {

namespace {

using namespace laminate;

// Vertical step between rows: row i of a side sits at y + 12 + 16·i, so the fifth row (i = 4)
// lands at y + 76, inside the 92-high group box that AddSide draws.
constexpr int kRowPitch = 16;

struct RowText {
  const char16_t* name;
  const char16_t* left;
  const char16_t* right;
};
// Indexed by the row's place within a side, so both sides share these texts while their ids come
// from different slices of LaminateTrackbars.
constexpr RowText kRowTexts[kRowsPerSide] = {
    {u"Patch position", u"Left", u"Right"}, {u"Temperature", u"Low", u"High"}, {u"Speed", u"Slow", u"Fast"},
    {u"Card fan", u"Low", u"High"},         {u"Cool time", u"Short", u"Long"},
};

// Draws one side's group box and then five controls per row. `first` picks that side's slice of
// the settings table: 0 for side A and kRowsPerSide for side B. For example, side B at y = 136
// puts row 2 at 136 + 12 + 32 = 180.
void AddSide(DialogTemplate& page, int group, const char16_t* caption, std::size_t first, int y) {
  page.items.push_back(Button(group, caption, BS_GROUPBOX, 6, y, 388, 92));
  const auto rows = LaminateTrackbars();
  for (std::size_t i = 0; i < kRowsPerSide; ++i) {
    const TrackbarSetting& row = rows[first + i];
    const RowText& text = kRowTexts[i];
    const int rowY = y + 12 + static_cast<int>(i) * kRowPitch;
    page.items.insert(page.items.end(), {
        Button(row.check, text.name, kCheck, 14, rowY, 80),
        Edit(row.edit, kShownValue, 98, rowY, 50),
        Label(row.leftLabel, text.left, 152, rowY + 2, 30),
        Slider(row.trackbar, 184, rowY, 170),
        Label(row.rightLabel, text.right, 358, rowY + 2, 30),
    });
  }
}

}  // namespace

DialogTemplate LaminateTemplate() {
  DialogTemplate page = DialogFrame(u"Laminate", 400, 260);
  page.items = {
      Button(kGroup, u"Laminate", BS_GROUPBOX, 6, 4, 388, 32),
      Label(kModeLabel, u"Mode:", 14, 18, 30),
      {ControlClass::kComboBox, kMode, u"", kCombo, 48, 16, 90, 80},
  };
  // Side A's box spans 40 to 132 and side B's spans 136 to 228, so the hint placed at 234 falls
  // below both.
  AddSide(page, kSideA, u"A side", 0, 40);
  AddSide(page, kSideB, u"B side", kRowsPerSide, 136);
  page.items.push_back(Label(kHint,
                             u"Setting of high temperature and slow speed value increases the adhesive force, however "
                             u"heat deformation of the card will also be greater.",
                             8, 234, 384, 20));
  return page;
}

}  // namespace zk::ui
