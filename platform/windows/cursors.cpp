/*
 * Keeps a fixed table of 13 system cursors, each pairing a resource id with a pointer shape, and
 * hands out the address of a table entry as the cursor handle. LoadCursorW finds an entry by the
 * id that ResourceId derives from the name. SetCursor accepts only a handle into that table or
 * null, and swaps it in atomically as the current cursor. When the current cursor changes,
 * SetCursor notes a model change. GetCursor and CurrentPointerShape read the current cursor, with
 * null read as a hidden pointer.
 */
#include "platform/windows/cursors.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/model_revision.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>

// The object a cursor handle points at: the resource id used to look it up and the pointer shape
// it reports.
struct HCURSOR__ {
  WORD id;
  zk::windows::PointerShape shape;
};

namespace {

using zk::windows::PointerShape;

struct Named {
  const WCHAR* name;
  PointerShape shape;
};

// The system's cursors; a handle is the address of its entry. Made at the
// first use, after the names.
std::array<HCURSOR__, 13>& Cursors() {
  // Built once, on first use, as a function-local static. Its addresses never change afterward, so
  // handles stay valid for the life of the program.
  static std::array<HCURSOR__, 13> cursors = [] {
    const Named named[] = {
        {IDC_ARROW, PointerShape::kArrow},       {IDC_IBEAM, PointerShape::kIBeam},
        {IDC_WAIT, PointerShape::kWait},         {IDC_CROSS, PointerShape::kCross},
        {IDC_UPARROW, PointerShape::kUpArrow},   {IDC_SIZENWSE, PointerShape::kSizeNwse},
        {IDC_SIZENESW, PointerShape::kSizeNesw}, {IDC_SIZEWE, PointerShape::kSizeWe},
        {IDC_SIZENS, PointerShape::kSizeNs},     {IDC_SIZEALL, PointerShape::kSizeAll},
        {IDC_NO, PointerShape::kNo},             {IDC_HAND, PointerShape::kHand},
        {IDC_APPSTARTING, PointerShape::kAppStarting},
    };
    static_assert(std::size(named) == 13);
    std::array<HCURSOR__, 13> made{};
    for (std::size_t i = 0; i < made.size(); ++i) made[i] = {*zk::windows::ResourceId(named[i].name), named[i].shape};
    return made;
  }();
  return cursors;
}

std::atomic<HCURSOR>& Current() {
  // The arrow, the first entry, is the current cursor until SetCursor is first called.
  static std::atomic<HCURSOR> current{&Cursors().front()};
  return current;
}

// Compares addresses only, so only a pointer into the table counts as a system cursor.
bool IsSystemCursor(HCURSOR cursor) {
  return std::any_of(Cursors().begin(), Cursors().end(), [&](const HCURSOR__& c) { return &c == cursor; });
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, const WCHAR* name) {
  const auto id = zk::windows::ResourceId(name);
  auto& cursors = Cursors();
  // A name that yields no resource id matches no entry.
  const auto it = std::find_if(cursors.begin(), cursors.end(), [&](const HCURSOR__& c) { return id && c.id == *id; });
  // Any non-null instance fails with ERROR_RESOURCE_NAME_NOT_FOUND, even for a name that is in the
  // table.
  if (instance != nullptr || it == cursors.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return &*it;
}

HCURSOR SetCursor(HCURSOR cursor) {
  if (cursor != nullptr && !IsSystemCursor(cursor)) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
  }
  const HCURSOR former = Current().exchange(cursor);
  // Setting the cursor that is already current does not note a model change.
  if (former != cursor) zk::windows::NoteModelChange();
  return former;
}

HCURSOR GetCursor() { return Current().load(); }

namespace zk::windows {

PointerShape CurrentPointerShape() {
  const HCURSOR cursor = Current().load();
  // A null current cursor reports the hidden shape.
  return cursor == nullptr ? PointerShape::kHidden : cursor->shape;
}

}  // namespace zk::windows
