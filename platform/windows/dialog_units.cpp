/*
 * Holds the renderer's font measure in an atomic; with no measure, or a measure that fails,
 * callers get default units.
 */
#include "platform/windows/dialog_units.h"

#include <atomic>

namespace zk::windows {
namespace {

std::atomic<MeasureFont> measurer{nullptr};

}  // namespace

void UseFontMeasure(MeasureFont measure) { measurer.store(measure); }

DialogUnits MeasureFontOf(const std::u16string& face, int height) {
  const MeasureFont measure = measurer.load();
  if (measure == nullptr) return {};
  return measure(face, height).value_or(DialogUnits{});
}

}  // namespace zk::windows
