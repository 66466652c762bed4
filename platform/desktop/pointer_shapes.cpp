/*
 * Shows the model's pointer shape with SDL's system cursors. Show skips a shape already shown and
 * hides the pointer for kHidden instead of switching cursors. Each system cursor is created the
 * first time it is needed, kept in made_ and reused, and the destructor frees every one that was
 * made.
 */
#include "platform/desktop/pointer_shapes.h"

namespace zk::desktop {
namespace {

using windows::PointerShape;

// The display has no up arrow: the arrow stands for it.
SDL_SystemCursor SystemCursorOf(PointerShape shape) {
  switch (shape) {
    case PointerShape::kIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case PointerShape::kWait: return SDL_SYSTEM_CURSOR_WAIT;
    case PointerShape::kCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case PointerShape::kSizeNwse: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case PointerShape::kSizeNesw: return SDL_SYSTEM_CURSOR_SIZENESW;
    case PointerShape::kSizeWe: return SDL_SYSTEM_CURSOR_SIZEWE;
    case PointerShape::kSizeNs: return SDL_SYSTEM_CURSOR_SIZENS;
    case PointerShape::kSizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case PointerShape::kNo: return SDL_SYSTEM_CURSOR_NO;
    case PointerShape::kHand: return SDL_SYSTEM_CURSOR_HAND;
    case PointerShape::kAppStarting: return SDL_SYSTEM_CURSOR_WAITARROW;
    // Show handles kHidden before calling here, so it only ends up on the arrow.
    case PointerShape::kHidden:
    case PointerShape::kArrow:
    case PointerShape::kUpArrow: break;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

}  // namespace

PointerShapes::~PointerShapes() {
  for (const auto& [id, cursor] : made_) SDL_FreeCursor(cursor);
}

void PointerShapes::Show(PointerShape shape) {
  if (shown_ == shape) return;
  shown_ = shape;
  if (shape == PointerShape::kHidden) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  const SDL_SystemCursor id = SystemCursorOf(shape);
  // A reference to the map entry, so a newly created cursor is stored in it; an entry left null by
  // a failed creation is tried again next time.
  SDL_Cursor*& cursor = made_[id];
  if (cursor == nullptr) cursor = SDL_CreateSystemCursor(id);
  // A display without that cursor keeps the one it shows.
  if (cursor != nullptr) SDL_SetCursor(cursor);
  // Turns the pointer back on after a kHidden shape.
  SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace zk::desktop
