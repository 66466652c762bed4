// Dialog 135's template: the extraction choices, colours and MAC-address
// place of each side, the overlay bitmaps, and the film panels.
#include "driver/ui/dialog_items.h"
#include "driver/ui/uv_ink_dialog.h"

namespace zk::ui {

namespace {

using namespace uv_ink;

// Owner-drawn and disabled, so the swatch takes no input and DrawSwatch paints it on WM_DRAWITEM.
constexpr DWORD kSwatch = BS_OWNERDRAW | WS_DISABLED;

// Each side's group box is 192 units wide at column x. The Extraction radio starts a WS_GROUP, so
// it and Page split form one radio group, and Text starts the next. Each number-only value edit
// sits under its wider display edit at the same spot, and Fill hides the value edits.
void AddSide(DialogTemplate& dialog, const SideControls& s, const char16_t* caption, int x) {
  dialog.items.insert(dialog.items.end(), {
      Button(s.group, caption, BS_GROUPBOX, x, 4, 192, 106),
      Button(s.extraction, u"Extraction", kRadio | WS_GROUP | WS_TABSTOP, x + 6, 16, 80),
      Button(s.pageSplit, u"Page split", kRadio, x + 6, 60, 80),
      Button(s.text, u"Text", kCheck | WS_GROUP, x + 16, 30, 36),
      Button(s.textSwatch, u"", kSwatch, x + 54, 30, 12, 12),
      Edit(s.textValue, ES_NUMBER, x + 70, 30, 10),
      Edit(s.textShown, kShownValue, x + 70, 30, 92),
      Button(s.textChoose, u"...", kPush, x + 166, 30, 20, 12),
      Button(s.file, u"File", kCheck, x + 16, 44, 36),
      Label(s.noPrintLabel, u"No printing color:", x + 6, 78, 64),
      Button(s.noPrintSwatch, u"", kSwatch, x + 72, 76, 12, 12),
      Edit(s.noPrintValue, ES_NUMBER, x + 88, 76, 10),
      Edit(s.noPrintShown, kShownValue, x + 88, 76, 74),
      Button(s.noPrintChoose, u"...", kPush, x + 166, 76, 20, 12),
      Label(s.macLabel, u"MAC address:", x + 6, 94, 50),
      {ControlClass::kComboBox, s.mac, u"", kCombo, x + 72, 92, 90, 60},
  });
}

// The front box at 6 and the back box at 202 sit side by side in the 400-unit frame, 4 units
// apart. The 10-by-10 dots list sits at the visible list's corner, and Fill hides it.
DialogTemplate Build() {
  DialogTemplate dialog = ModalDialogFrame(u"UV ink", 400, 300);
  AddSide(dialog, kFront, u"Front side", 6);
  AddSide(dialog, kBack, u"Back side", 202);
  constexpr DWORD kReport = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP;
  dialog.items.insert(dialog.items.end(), {
      Button(kFileGroup, u"File infomation", BS_GROUPBOX, 6, 114, 388, 142),
      {ControlClass::kListView, kList, u"", kReport | WS_GROUP, 12, 126, 240, 104},
      {ControlClass::kListView, kDots, u"", LVS_REPORT, 12, 126, 10, 10},
      Label(kNameLabel, u"Name:", 258, 130, 26),
      Edit(kName, WS_TABSTOP | ES_AUTOHSCROLL, 286, 128, 100),
      Label(kFileLabel, u"File:", 258, 146, 26),
      Edit(kFile, kShownValue | ES_AUTOHSCROLL, 286, 144, 100),
      Button(kSelect, u"Select", kPush, 336, 160, 50, 14),
      Label(kXLabel, u"X:", 258, 182, 26),
      Edit(kX, WS_TABSTOP, 286, 180, 40),
      Label(kXUnit, u"mm", 330, 182, 20),
      Label(kYLabel, u"Y:", 258, 198, 26),
      Edit(kY, WS_TABSTOP, 286, 196, 40),
      Label(kYUnit, u"mm", 330, 198, 20),
      Label(kSideLabel, u"Side:", 258, 214, 26),
      {ControlClass::kComboBox, kSide, u"", kCombo, 286, 212, 70, 60},
      Button(kAdd, u"Add", kPush, 12, 236, 50, 14),
      Button(kDelete, u"Delete", kPush, 66, 236, 50, 14),
      Button(kDeleteAll, u"Delete All", kPush, 120, 236, 56, 14),
      Label(kFilmPanelsLabel, u"Film panels:", 8, 266, 50),
      {ControlClass::kComboBox, kFilmPanels, u"", kCombo, 60, 264, 70, 60},
  });
  return dialog;
}

}  // namespace

// Built on the first call and kept in a function-local static, so every call returns the same
// template.
const DialogTemplate& UvInkTemplate() {
  static const DialogTemplate dialog = Build();
  return dialog;
}

}  // namespace zk::ui
