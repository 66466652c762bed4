// The items of a list box or of a combo box's list: texts with their data,
// kept sorted when the style asks, searched by prefix or whole text without
// regard to case, and the current selection.
#pragma once

#include "platform/windows/window_types.h"

#include <string>
#include <vector>

namespace zk::windows::controls {

struct Item {
  std::u16string text;
  LPARAM data = 0;
};

struct ItemList {
  std::vector<Item> items;
  int selection = -1;
  bool sorted = false;

  // The index the text went to (sorted or at the end), -1 for none.
  int Add(std::u16string text);
  // At `index`, or at the end for -1; -1 past the end.
  int Insert(int index, std::u16string text);
  // The count left, -1 for no such item. The selection follows its item.
  int Delete(int index);
  void Reset();
  // The first item after `after` (-1: from the start) whose text begins
  // with (or, exact, is) `text`, ignoring case; the search wraps round.
  int Find(int after, const std::u16string& text, bool exact) const;
  bool Valid(WPARAM index) const { return index < items.size(); }
  std::vector<std::u16string> Texts() const;
};

}  // namespace zk::windows::controls

namespace zk::windows::controls {

// The messages a combo box and a list box share, each under its own number.
enum class ListOp { kAdd, kInsert, kDelete, kReset, kCount, kGetSel, kSetSel, kText, kTextLength, kFind, kFindExact,
                    kSelectString, kGetData, kSetData };

// Whether the message may change what the list shows (the getters and
// searches do not).
bool ChangesList(ListOp op);

// Answers a shared message on the list. None of them notifies: only the
// user's choice does.
LRESULT ListMessage(ItemList& list, ListOp op, WPARAM wParam, LPARAM lParam);

}  // namespace zk::windows::controls
