// Where a single-row tab control's tabs and scroll arrows lie along its
// strip: one layout for the renderer that draws them, the pointer that hits
// them and the model that scrolls the selected tab into view.
#pragma once

#include "platform/windows/messages.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk::windows {

// The most room beside a tab's label, half on each side.
inline constexpr int kTabMargin = 12;
// Each of the two scroll arrows at the strip's right end, while tabs overflow.
inline constexpr int kTabArrowWidth = 16;

// A tab's extent across the strip, in pixels from its left end.
struct TabSpan {
  int left = 0, right = 0;
};

struct TabStripLayout {
  // Every tab's own extent, those scrolled off the left end included (left
  // of 0); a tab shows only where it lies within 0..shownRight.
  std::vector<TabSpan> tabs;
  int shownRight = 0;
  bool arrows = false;  // the arrows lie at shownRight..shownRight + 2 * kTabArrowWidth
  int first = 0;        // the first tab shown, within 0..lastFirst
  int lastFirst = 0;    // the first tab shown once the last one shows whole
};

// The layout of tabs whose labels are `labelWidths` pixels wide on a strip
// `room` pixels wide, tab `first` the first one shown. Tabs that fit share
// the strip's width with margins of 2..kTabMargin; tabs that do not keep
// their full width and the arrows scroll them.
TabStripLayout LayOutTabs(std::span<const int> labelWidths, int room, int first);

// The first tab to show so that tab `tab` shows whole (or, wider than the
// room, from its start), scrolling as little as it can from `first`.
int FirstShowing(std::span<const int> labelWidths, int room, int first, int tab);

// What the model needs of the renderer to lay out a tab control it owns:
// the pixel widths of `labels` in the control's face and the strip's width.
struct TabMeasure {
  std::vector<int> labelWidths;
  int room = 0;
};
using MeasureTabs = std::optional<TabMeasure> (*)(HWND tab, const std::vector<std::u16string>& labels);
// Given by the renderer's library at start; without it no tab scrolls.
void UseTabMeasure(MeasureTabs measure);
std::optional<TabMeasure> MeasureTabStrip(HWND tab, const std::vector<std::u16string>& labels);

}  // namespace zk::windows
