// The pointer's shapes: the system's cursors by their standard ids, the
// shape set for the whole process, and what is refused.
#include <gtest/gtest.h>

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/cursors.h"
#include "platform/windows/model_revision.h"

namespace zk::windows {
namespace {

TEST(CursorsTest, EachStandardIdGivesOneSharedCursorOfItsShape) {
  struct Case {
    const WCHAR* name;
    PointerShape shape;
  };
  // Keeps the cursor in use before the loop so it can be set back at the end, since each SetCursor
  // below changes the shape for the whole process.
  const HCURSOR former = GetCursor();
  for (const Case& c : {Case{IDC_ARROW, PointerShape::kArrow}, Case{IDC_WAIT, PointerShape::kWait},
                        Case{IDC_IBEAM, PointerShape::kIBeam}, Case{IDC_HAND, PointerShape::kHand},
                        Case{IDC_SIZEWE, PointerShape::kSizeWe}, Case{IDC_APPSTARTING, PointerShape::kAppStarting}}) {
    const HCURSOR cursor = LoadCursorW(nullptr, c.name);
    ASSERT_NE(cursor, nullptr);
    // A second load with the same id gives the very same handle, so each standard cursor is one
    // shared object and not a new one per call.
    EXPECT_EQ(LoadCursorW(nullptr, c.name), cursor);
    SetCursor(cursor);
    // The shape is read back from the cursor just set, so each id must map to its own PointerShape
    // value.
    EXPECT_EQ(CurrentPointerShape(), c.shape);
  }
  SetCursor(former);
}

TEST(CursorsTest, UnknownNamesAndProgramInstancesGiveNoCursor) {
  // Clears the last error first, so the check below sees only what LoadCursorW itself set.
  SetLastError(0);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(100)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadCursorW(nullptr, nullptr), nullptr);
  // A non-null instance asks for the program's own resources, and gives no cursor even for a
  // standard id.
  EXPECT_EQ(LoadCursorW(reinterpret_cast<HINSTANCE>(1), IDC_ARROW), nullptr);
}

TEST(CursorsTest, SetCursorGivesTheFormerOneCountsTheChangeAndRefusesForeignHandles) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  // Keeps whatever cursor the process had, to set it back when the test ends.
  const HCURSOR former = SetCursor(arrow);
  const auto before = ModelRevision();
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_GT(ModelRevision(), before);
  EXPECT_EQ(GetCursor(), wait);
  // Null hides the pointer.
  EXPECT_EQ(SetCursor(nullptr), wait);
  EXPECT_EQ(CurrentPointerShape(), PointerShape::kHidden);
  // Puts the wait cursor back so the refused call below can be shown to leave the current cursor
  // unchanged.
  SetCursor(wait);
  int notACursor = 0;
  // The address of a local int, which is no cursor handle at all.
  const HCURSOR foreign = reinterpret_cast<HCURSOR>(&notACursor);
  SetLastError(0);
  EXPECT_EQ(SetCursor(foreign), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_CURSOR_HANDLE);
  EXPECT_EQ(GetCursor(), wait);
  SetCursor(former);
}

}  // namespace
}  // namespace zk::windows
