// A stand-in for the drawing engine that notes each routine it is asked to
// run, with its arguments, and answers 7.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "platform/gdi/engine.h"

namespace zk::graphics::test {

// One routine the engine was asked to run.
struct EngineCall {
  std::string routine;
  std::vector<const void*> pointers;
  std::vector<long long> values;
  friend bool operator==(const EngineCall&, const EngineCall&) = default;
};

// One list for the whole process, shared by every routine Recorder replaces; nothing here clears
// it, so calls from earlier runs stay in it.
inline std::vector<EngineCall>& Calls() {
  static std::vector<EngineCall> calls;
  return calls;
}

// Each argument is sorted in call order into pointers or values, so the order between a pointer
// and a value is not kept, only the order within each kind.
template <class... A>
BOOL Note(const char* routine, A... args) {
  EngineCall call{routine, {}, {}};
  auto add = [&](auto a) {
    // The lambda takes its argument by value, so an array or function argument arrives decayed to
    // a pointer and lands in pointers; integers and enums are widened to long long.
    if constexpr (std::is_pointer_v<decltype(a)>) {
      call.pointers.push_back(reinterpret_cast<const void*>(a));
    } else {
      call.values.push_back(static_cast<long long>(a));
    }
  };
  (add(args), ...);
  Calls().push_back(call);
  // Seven rather than TRUE, so a caller that hands back the engine's result is told apart from one
  // that answers 1 on its own.
  return 7;  // the engine's answer, passed back unchanged
}

inline gdi::EngineServices Recorder() {
  // Starting from the full engine keeps every routine not replaced below running as the engine
  // runs it.
  gdi::EngineServices s = gdi::DrawingEngine();
  // A captureless generic lambda converts to the member's function-pointer type, which fixes the
  // pack to that routine's parameters; each entry notes its own name.
  s.BitBlt = [](auto... a) { return Note("BitBlt", a...); };
  s.CopyBits = [](auto... a) { return Note("CopyBits", a...); };
  s.StretchBlt = [](auto... a) { return Note("StretchBlt", a...); };
  s.StretchBltROP = [](auto... a) { return Note("StretchBltROP", a...); };
  s.PlgBlt = [](auto... a) { return Note("PlgBlt", a...); };
  s.AlphaBlend = [](auto... a) { return Note("AlphaBlend", a...); };
  s.GradientFill = [](auto... a) { return Note("GradientFill", a...); };
  s.TransparentBlt = [](auto... a) { return Note("TransparentBlt", a...); };
  s.LineTo = [](auto... a) { return Note("LineTo", a...); };
  s.StrokePath = [](auto... a) { return Note("StrokePath", a...); };
  s.FillPath = [](auto... a) { return Note("FillPath", a...); };
  s.StrokeAndFillPath = [](auto... a) { return Note("StrokeAndFillPath", a...); };
  s.Paint = [](auto... a) { return Note("Paint", a...); };
  s.TextOut = [](auto... a) { return Note("TextOut", a...); };
  return s;
}

}  // namespace zk::graphics::test
