#include "platform/windows/field_scroll.h"

#include "platform/windows/field_text.h"

#include <algorithm>
#include <atomic>

namespace zk::windows {
namespace {

std::atomic<MeasureField> fieldMeasurer{nullptr};

}  // namespace

std::size_t FirstShown(std::u16string_view text, std::size_t first, std::size_t caret, int room,
                       const PieceWidth& width) {
  caret = std::min(caret, text.size());
  // The caret is a pixel wide: it shows while it starts inside the room.
  if (first <= caret && width(text.substr(first, caret - first)) < room) return first;
  // Left by the left side: the caret a third of the room in from it, never
  // past the first character; by the right side: a third in from that one,
  // never further than brings the text's end in (no room left empty after it).
  const bool left = caret < first;
  const int before = left ? room / 3 : room - room / 3;
  std::size_t from = caret;
  while (from > 0) {
    const std::size_t next = CharacterBefore(text, from);
    if (width(text.substr(next, caret - next)) > before) break;
    from = next;
  }
  if (left) return from;
  // No further right than the first character from which the end, caret
  // and all, still shows.
  while (from > 0) {
    const std::size_t next = CharacterBefore(text, from);
    if (width(text.substr(next)) >= room) break;
    from = next;
  }
  return from;
}

void UseFieldMeasure(MeasureField measure) { fieldMeasurer.store(measure); }

std::optional<FieldMeasure> MeasureFieldText(HWND field) {
  const MeasureField measure = fieldMeasurer.load();
  if (measure == nullptr) return std::nullopt;
  return measure(field);
}

}  // namespace zk::windows
