// The model's pointer shape on the display: the host's windows show the
// system cursor that matches the cursor a program set (the hourglass while
// its window thread is busy), or no pointer when it hid it.
#pragma once

#include "platform/windows/cursors.h"

#include <SDL.h>

#include <map>
#include <optional>

namespace zk::desktop {

class PointerShapes {
 public:
  PointerShapes() = default;
  ~PointerShapes();
  PointerShapes(const PointerShapes&) = delete;
  PointerShapes& operator=(const PointerShapes&) = delete;

  // Shows `shape` unless it shows already.
  void Show(windows::PointerShape shape);

 private:
  std::map<SDL_SystemCursor, SDL_Cursor*> made_;
  std::optional<windows::PointerShape> shown_;
};

}  // namespace zk::desktop
