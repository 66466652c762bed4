/*
 * Finds the layout faults of a window from its shown controls, for the window and for each page
 * shown in it. It looks for text lines drawn past their text box, pages and controls reaching
 * outside their area, controls crossing a frame's edge, and pairs whose covering areas overlap.
 * Each fault is a one-line message built from the helpers here, and ExpectWholeWindow turns each
 * one into a test failure.
 */
#include "tests/support/whole_window.h"

#include "platform/text/utf.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

namespace zk::test {
namespace {

using windows::PixelRect;
using windows::ShownControl;
using Cover = ShownControl::Cover;

// Edges are half-open: a rectangle whose right equals its left, such as (5,0)-(5,9), is empty.
bool Empty(const PixelRect& r) { return r.right <= r.left || r.bottom <= r.top; }

std::optional<PixelRect> Overlap(const PixelRect& a, const PixelRect& b) {
  const PixelRect both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
  // Rectangles that only touch share no area: (0,0)-(10,10) and (10,0)-(20,10) give left 10 and
  // right 10, so nothing.
  if (Empty(both)) return std::nullopt;
  return both;
}

bool Inside(const PixelRect& inner, const PixelRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Empty rectangles are skipped; when all are empty, the result is the zero rectangle, which counts
// as empty.
PixelRect Union(const std::vector<PixelRect>& rects) {
  PixelRect all{};
  bool first = true;
  for (const PixelRect& r : rects) {
    if (Empty(r)) continue;
    if (first) {
      all = r;
      first = false;
      continue;
    }
    all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
           std::max(all.bottom, r.bottom)};
  }
  return all;
}

// What of a control hides what lies under it.
std::vector<PixelRect> Areas(const ShownControl& c) {
  // Frames, like texts, hide only their ink rectangles.
  return c.cover == Cover::kBox ? std::vector<PixelRect>{c.box} : c.ink;
}

// Where a control reaches: its box, or a text's ink alone.
PixelRect Extent(const ShownControl& c) { return c.cover == Cover::kInk ? Union(c.ink) : c.box; }

std::string Shorter(const std::u16string& text) {
  constexpr std::size_t kShown = 40;
  // Text longer than 40 UTF-16 units is cut and marked with an ellipsis; line breaks become spaces
  // so each fault stays on one line.
  std::u16string shown = text.size() > kShown ? text.substr(0, kShown) + u"…" : text;
  std::replace(shown.begin(), shown.end(), u'\n', u' ');
  std::replace(shown.begin(), shown.end(), u'\r', u' ');
  return text::Narrow(shown);
}

std::string Named(const ShownControl& c) {
  return "control " + std::to_string(c.control.id) + " \"" + Shorter(c.control.text) + "\"";
}

std::string Box(const PixelRect& r) {
  std::ostringstream out;
  out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return out.str();
}

// The window and, for a page shown inside it, the page.
std::string Where(HWND window, HWND part) {
  const auto view = windows::driver::ViewOf(window);
  std::string where = "window \"" + (view ? Shorter(view->caption) : std::string()) + "\"";
  if (part == window) return where;
  const auto page = windows::driver::ViewOf(part);
  std::string name = page ? Shorter(page->caption) : std::string();
  if (name.empty()) {
    // A page without a caption: named by its first text.
    for (const auto& control : page ? page->controls : std::vector<windows::driver::ControlView>{}) {
      if (!control.text.empty()) {
        name = "with " + std::to_string(control.id) + " \"" + Shorter(control.text) + "\"";
        break;
      }
    }
  }
  return where + ", page " + name;
}

void CutText(const ShownControl& c, std::vector<std::string>& faults, const std::string& where) {
  const PixelRect& box = c.textBox;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const auto& line = c.lines[i];
    std::ostringstream out;
    // The bottom is checked first, so a line past both edges yields one fault, the bottom one.
    if (line.drawn.bottom > box.bottom) {
      out << where << ": " << Named(c) << " cut at the bottom: line " << i + 1 << " of " << c.lines.size() << " \""
          << Shorter(line.text) << "\" ends at y " << line.drawn.bottom << ", its box at y " << box.bottom;
    } else if (line.drawn.right > box.right) {
      out << where << ": " << Named(c) << " cut at the right: \"" << Shorter(line.text) << "\" ends at x "
          << line.drawn.right << ", its box at x " << box.right;
    } else {
      continue;
    }
    faults.push_back(out.str());
  }
}

}  // namespace

std::vector<std::string> LayoutFaults(HWND window) {
  std::vector<std::string> faults;
  const auto shown = windows::ShownControls(window);
  const PixelRect client = windows::ClientRect(window);
  for (const auto& [part, origin] : windows::ShownParts(window)) {
    const std::string where = Where(window, part);
    const PixelRect area = windows::ClientRect(part, origin);
    // The top-level window is its own area, so only pages are checked against it.
    if (part != window && !Inside(area, client)) {
      faults.push_back(where + ": the page " + Box(area) + " lies outside the window " + Box(client));
    }
    std::vector<const ShownControl*> controls;
    for (const ShownControl& c : shown) {
      if (c.part == part) controls.push_back(&c);
    }
    for (const ShownControl* c : controls) {
      CutText(*c, faults, where);
      const PixelRect extent = Extent(*c);
      // A text with no ink has an empty extent and is not checked.
      if (!Empty(extent) && !Inside(extent, area)) {
        faults.push_back(where + ": " + Named(*c) + " at " + Box(extent) + " lies outside its window " + Box(area));
      }
    }
    // Each unordered pair is checked once.
    for (std::size_t i = 0; i < controls.size(); ++i) {
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const ShownControl& a = *controls[i];
        const ShownControl& b = *controls[j];
        // A frame holds what lies wholly inside it.
        bool crossed = false;
        // Both roles are tried, since either control may be the frame.
        for (const auto& [frame, other] : {std::pair(&a, &b), std::pair(&b, &a)}) {
          if (frame->cover != Cover::kFrame || crossed) continue;
          const PixelRect extent = Extent(*other);
          if (!Empty(extent) && Overlap(extent, frame->box) && !Inside(extent, frame->box) &&
              !(other->cover == Cover::kFrame && Inside(frame->box, extent))) {
            faults.push_back(where + ": " + Named(*other) + " at " + Box(extent) + " crosses the frame of " +
                             Named(*frame) + " at " + Box(frame->box));
            crossed = true;
          }
        }
        // A crossing already reported for the pair skips the overlap check, so each pair gives at
        // most one fault.
        if (crossed) continue;
        for (const PixelRect& x : Areas(a)) {
          std::optional<PixelRect> both;
          for (const PixelRect& y : Areas(b)) {
            if ((both = Overlap(x, y))) break;
          }
          if (!both) continue;
          faults.push_back(where + ": " + Named(a) + " and " + Named(b) + " overlap at " + Box(*both));
          // Only the first overlapping pair of areas is reported for the two controls; a control
          // inside a frame still overlaps it where it meets the frame's ink.
          break;
        }
      }
    }
  }
  return faults;
}

void ExpectWholeWindow(HWND window, std::string_view name) {
  const auto faults = LayoutFaults(window);
  // No faults means no failures.
  for (const std::string& fault : faults) ADD_FAILURE() << name << ": " << fault;
}

}  // namespace zk::test
