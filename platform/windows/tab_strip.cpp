/*
 * Lays out one row of tabs from label widths alone. If every tab fits, the margins shrink to share
 * the room. Otherwise the tabs keep their full width, the arrows take the right end, and the row
 * is shifted left past the tabs before `first`. FirstShowing reruns that layout to choose a scroll
 * start. Label widths come from a function the renderer installs; it is kept in an atomic pointer
 * so any thread can install it or read it.
 */
#include "platform/windows/tab_strip.h"

#include <algorithm>
#include <atomic>

namespace zk::windows {
namespace {

// Null until UseTabMeasure is called; MeasureTabStrip then returns nullopt.
std::atomic<MeasureTabs> tabMeasurer{nullptr};

// The full widths of tabs from..to.
long Sum(std::span<const int> widths, std::size_t from, std::size_t to) {
  long total = 0;
  // Covers the half-open range [from, to), and counts each tab with the full kTabMargin, just as
  // the overflowing layout places them.
  for (std::size_t i = from; i < to; ++i) total += widths[i] + kTabMargin;
  return total;
}

}  // namespace

TabStripLayout LayOutTabs(std::span<const int> labelWidths, int room, int first) {
  TabStripLayout layout;
  const long count = static_cast<long>(labelWidths.size());
  long text = 0;
  for (const int width : labelWidths) text += width;
  const long space = std::max<long>(room, count);
  // An empty list always takes this branch, since 0 <= max(room, 0). So the size() - 1 below never
  // wraps. Example: widths 30 and 40 in room 100 give 74 <= 100, so they fit.
  if (text + 2 * count <= space) {
    // They fit: the margins beside the labels give way first, down to 2 pixels.
    const int margin = static_cast<int>(std::clamp((space - text) / std::max(count, 1L), 2L, long{kTabMargin}));
    // Example, continued: margin = (100 - 70) / 2 = 15, clamped to 12, so the tabs are {0,42} and
    // {42,94}.
    int x = 0;
    for (const int width : labelWidths) {
      layout.tabs.push_back({x, x + width + margin});
      x += width + margin;
    }
    layout.shownRight = room;
    return layout;
  }
  layout.arrows = true;
  // The arrows take 2 * 16 pixels; room 100 leaves 68.
  layout.shownRight = std::max(0, room - 2 * kTabArrowWidth);
  std::size_t last = labelWidths.size() - 1;
  while (last > 0 && Sum(labelWidths, last - 1, labelWidths.size()) <= layout.shownRight) --last;
  layout.lastFirst = static_cast<int>(last);
  layout.first = std::clamp(first, 0, layout.lastFirst);
  // Shifts the row left by the full widths of the tabs before `first`, so that tab starts at 0.
  // Example: widths 50 each and first 1 give {-62,0}, {0,62} and {62,124}.
  int x = -static_cast<int>(Sum(labelWidths, 0, static_cast<std::size_t>(layout.first)));
  for (const int width : labelWidths) {
    layout.tabs.push_back({x, x + width + kTabMargin});
    x += width + kTabMargin;
  }
  return layout;
}

int FirstShowing(std::span<const int> labelWidths, int room, int first, int tab) {
  const auto layout = LayOutTabs(labelWidths, room, first);
  // Without arrows, or for a tab index out of range, the clamped start stays as it is.
  if (!layout.arrows || tab < 0 || tab >= static_cast<int>(labelWidths.size())) return layout.first;
  if (tab <= layout.first) return tab;
  // Scroll right a tab at a time until `tab` ends inside the room.
  const auto at = [&](int i) { return layout.tabs[static_cast<std::size_t>(i)]; };
  int shown = layout.first;
  while (shown < tab && at(tab).right - at(shown).left > layout.shownRight) ++shown;
  return shown;
}

void UseTabMeasure(MeasureTabs measure) { tabMeasurer.store(measure); }

std::optional<TabMeasure> MeasureTabStrip(HWND tab, const std::vector<std::u16string>& labels) {
  const MeasureTabs measure = tabMeasurer.load();
  if (measure == nullptr) return std::nullopt;
  return measure(tab, labels);
}

}  // namespace zk::windows
