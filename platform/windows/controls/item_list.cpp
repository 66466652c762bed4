/*
 * Keeps a list's items (text with a data value) and a selected index, and answers list messages
 * over them. ListMessage turns each ListOp, with its wParam and lParam, into a call on ItemList or
 * a direct read or write of its items and selection, returning -1 on bad input. Insert and Delete
 * move the selection so that it stays on the same item. ChangesList marks which ops only read the
 * list.
 */
#include "platform/windows/controls/item_list.h"

#include "platform/text/case_fold.h"
#include "platform/windows/controls/control_table.h"

#include <algorithm>

namespace zk::windows::controls {

int ItemList::Add(std::u16string text) {
  if (!sorted) return Insert(-1, std::move(text));
  // Sorted lists compare without regard to case, after the items equal to it.
  const auto folded = zk::text::FoldCase(text);
  // A linear scan for the first item whose folded text is greater: with items folding to a, b, b,
  // c, a new b lands before c, at index 3.
  const auto at = std::find_if(items.begin(), items.end(),
                               [&](const Item& item) { return zk::text::FoldCase(item.text) > folded; });
  return Insert(static_cast<int>(at - items.begin()), std::move(text));
}

int ItemList::Insert(int index, std::u16string text) {
  // -1 and the current size both append; anything else outside 0..size fails with -1.
  if (index < -1 || index > static_cast<int>(items.size())) return -1;
  const std::size_t at = index == -1 ? items.size() : static_cast<std::size_t>(index);
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), Item{std::move(text), 0});
  // A selection at or past the new item shifts down with it: selected 2, insert at 1, selected 3.
  // An empty selection (-1) never shifts, since `at` is at least 0.
  if (selection >= static_cast<int>(at)) ++selection;
  return static_cast<int>(at);
}

int ItemList::Delete(int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return -1;
  items.erase(items.begin() + index);
  // Deleting the selected item clears the selection. The result is the count left.
  if (selection == index) {
    selection = -1;
  } else if (selection > index) {
    --selection;
  }
  return static_cast<int>(items.size());
}

void ItemList::Reset() {
  items.clear();
  selection = -1;
}

int ItemList::Find(int after, const std::u16string& text, bool exact) const {
  const int count = static_cast<int>(items.size());
  if (count == 0) return -1;
  // An `after` out of range starts at -1, so the search begins with item 0. It wraps once round
  // the list: with 4 items and after 2 it checks 3, 0, 1, 2.
  const int start = after < -1 || after >= count ? -1 : after;
  for (int step = 1; step <= count; ++step) {
    const int index = (start + step) % count;
    const auto& item = items[static_cast<std::size_t>(index)].text;
    if (exact ? zk::text::EqualsNoCase(item, text) : StartsIgnoringCase(item, text)) return index;
  }
  return -1;
}

std::vector<std::u16string> ItemList::Texts() const {
  std::vector<std::u16string> texts;
  texts.reserve(items.size());
  for (const Item& item : items) texts.push_back(item.text);
  return texts;
}

}  // namespace zk::windows::controls

namespace zk::windows::controls {

bool ChangesList(ListOp op) {
  switch (op) {
    case ListOp::kCount:
    case ListOp::kGetSel:
    case ListOp::kText:
    case ListOp::kTextLength:
    case ListOp::kFind:
    case ListOp::kFindExact:
    case ListOp::kGetData:
      return false;
    default:
      return true;
  }
}

LRESULT ListMessage(ItemList& list, ListOp op, WPARAM wParam, LPARAM lParam) {
  constexpr LRESULT kError = -1;
  // Going through LONG_PTR keeps a -1 passed in wParam negative.
  const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
  switch (op) {
    case ListOp::kAdd:
      return lParam == 0 ? kError : list.Add(TextArgument(lParam));
    case ListOp::kInsert:
      return lParam == 0 ? kError : list.Insert(index, TextArgument(lParam));
    case ListOp::kDelete:
      return list.Delete(index);
    case ListOp::kReset:
      list.Reset();
      return 0;
    case ListOp::kCount:
      return static_cast<LRESULT>(list.items.size());
    case ListOp::kGetSel:
      return list.selection;
    case ListOp::kSetSel:
      // -1 clears the selection; out of range clears it too and fails.
      list.selection = list.Valid(wParam) ? index : -1;
      return list.Valid(wParam) ? index : kError;
    case ListOp::kText:
      return list.Valid(wParam) ? CopyItemText(list.items[wParam].text, lParam) : kError;
    case ListOp::kTextLength:
      return list.Valid(wParam) ? static_cast<LRESULT>(list.items[wParam].text.size()) : kError;
    case ListOp::kFind:
    case ListOp::kFindExact:
      return lParam == 0 ? kError : list.Find(index, TextArgument(lParam), op == ListOp::kFindExact);
    case ListOp::kSelectString: {
      // Matches a prefix, like kFind. When nothing matches, the old selection stays.
      const int found = lParam == 0 ? -1 : list.Find(index, TextArgument(lParam), false);
      if (found >= 0) list.selection = found;
      return found;
    }
    case ListOp::kGetData:
      return list.Valid(wParam) ? list.items[wParam].data : kError;
    case ListOp::kSetData:
      if (!list.Valid(wParam)) return kError;
      list.items[wParam].data = lParam;
      return TRUE;
  }
  // Reached only for an op the switch does not name.
  return kError;
}

}  // namespace zk::windows::controls
