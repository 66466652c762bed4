// Dialog 135 "UV ink": the template and the procedure, and the ids of its
// controls beyond those the UV rules name.
#pragma once

#include "driver/ui/uv_rules.h"
#include "platform/windows/dialogs.h"

namespace zk::ui {

inline constexpr int kUvInkDialog = 135;

namespace uv_ink {

// The controls of one card side. Colours are kept as decimal numbers in
// hidden edits, shown as "R:%d G:%d B:%d" beside a swatch.
struct SideControls {
  int group;
  int extraction, pageSplit;
  int text, textSwatch, textValue, textShown, textChoose;
  int file;
  int noPrintLabel, noPrintSwatch, noPrintValue, noPrintShown, noPrintChoose;
  int macLabel, mac;
};
inline constexpr SideControls kFront{4501, 4502, 4503, 4504, 4505, 4506, 4507, kFrontTextColourButton,
                                     4509, 4510, 4511, 4512, 4513, 4514, 4515, 4516};
inline constexpr SideControls kBack{4517, 4518, 4519, 4520, 4521, 4522, 4523, kBackTextColourButton,
                                    4525, 4526, 4527, 4528, 4529, 4530, 4531, 4532};

inline constexpr int kFileGroup = 4533;
inline constexpr int kList = 4534;
inline constexpr int kDots = 4535;  // hidden: the rows in dots
inline constexpr int kNameLabel = 4536;
inline constexpr int kName = kOverlayNameEdit;
inline constexpr int kFileLabel = 4538;
inline constexpr int kFile = 4539;
inline constexpr int kSelect = kOverlaySelectButton;
inline constexpr int kXLabel = 4541;
inline constexpr int kYLabel = 4542;
inline constexpr int kSideLabel = 4543;
inline constexpr int kX = kOverlayX;
inline constexpr int kY = kOverlayY;
inline constexpr int kSide = 4546;
inline constexpr int kXUnit = 4547;
inline constexpr int kYUnit = 4548;
inline constexpr int kAdd = 4549;
inline constexpr int kDelete = 4550;
inline constexpr int kDeleteAll = 4551;
inline constexpr int kFilmPanelsLabel = 4552;
inline constexpr int kFilmPanels = 4553;

}  // namespace uv_ink

const DialogTemplate& UvInkTemplate();
INT_PTR UvInkDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zk::ui
