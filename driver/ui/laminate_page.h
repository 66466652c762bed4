// Page 105 "Laminate" of the document sheet: the template, the procedure and
// the ids of its controls beyond those of the settings table.
#pragma once

#include "platform/windows/dialogs.h"

namespace zk::ui {

namespace laminate {
inline constexpr int kGroup = 5100;
inline constexpr int kModeLabel = 5101;
inline constexpr int kMode = 5102;
inline constexpr int kSideA = 5103;
inline constexpr int kSideB = 5129;
inline constexpr int kHint = 5155;
// Rows of each side in LaminateTrackbars().
inline constexpr std::size_t kRowsPerSide = 5;
}  // namespace laminate

DialogTemplate LaminateTemplate();
INT_PTR LaminatePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zk::ui
