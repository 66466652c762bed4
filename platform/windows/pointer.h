// The pointer of the UI model: where the user's mouse last was on the
// model's screen. The desktop host moves it as the display reports the
// mouse, the test driver as its user would; a program reads it to put a
// menu at the pointer.
#pragma once

#include "platform/windows/messages.h"

// The pointer on the screen; FALSE (ERROR_INVALID_PARAMETER) for no point.
// Before any move it lies at the screen's centre.
BOOL GetCursorPos(POINT* point);

namespace zk::windows::driver {
// The user moves the pointer to (x, y) of the screen, kept on it.
void MovePointer(int x, int y);
}  // namespace zk::windows::driver
