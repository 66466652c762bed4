/*
 * Builds the option-item list in a bounded builder. AllocOptionTables resets it and sets the
 * capacities, and each add then appends while room is left. Once an overflow or a missing item
 * sets `error`, every later add and reset returns without a change. ReportBuildError turns that
 * error into a message box. A text name is copied into the text table, while a nonzero resource id
 * passes through unchanged.
 */
#include "driver/ui/option_items.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/shell_notify.h"

namespace zk::ui {

namespace {

constexpr int kOptionTypeNone = 7;  // an item of this type keeps its selection

// A closed builder takes nothing more, just as one holding an error does.
bool Stopped(const OptionItemBuilder& builder) { return builder.closed || builder.error != BuildError::kNone; }

// Formats into a 96-character narrow buffer and then widens the result.
std::u16string Numbered(const char* format, int number) {
  char text[96];
  std::snprintf(text, sizeof text, format, number);
  return text::Widen(text);
}

}  // namespace

void AllocOptionTables(OptionItemBuilder& builder, int dialogPages) {
  // Clears the error, the counters and both tables along with the capacities.
  builder = OptionItemBuilder{};
  builder.itemCapacity = static_cast<std::size_t>(std::max(dialogPages, 0));
  // With no text capacity, any text name fails with kTextTable; page headers use a resource id, so
  // they do not need one.
  builder.textCapacity = 0;
  builder.items.reserve(builder.itemCapacity);
}

ItemName AddItemText(OptionItemBuilder& builder, const ItemName& name) {
  // A nonzero id skips the tables and counters. An id of 0 falls through, where get_if finds no
  // text, so an empty text is stored.
  if (const auto* id = std::get_if<WORD>(&name); id != nullptr && *id != 0) return name;
  if (Stopped(builder)) return std::u16string();
  // The attempt is counted before the capacity check, so the overflow message reports which
  // attempt failed.
  ++builder.textAttempts;
  if (builder.texts.size() >= builder.textCapacity) {
    builder.error = BuildError::kTextTable;
    return std::u16string();
  }
  const auto* text = std::get_if<std::u16string>(&name);
  // Cut to 63 characters.
  std::u16string kept = text != nullptr ? text->substr(0, kTextEntryChars - 1) : std::u16string();
  builder.texts.push_back(kept);
  return kept;
}

void AddOptionItem(OptionItemBuilder& builder, OptionItem item) {
  if (Stopped(builder)) return;
  ++builder.itemAttempts;
  // The capacity is one item per page: with 3 pages, the fourth add sets kItemTable with
  // itemAttempts at 4.
  if (builder.items.size() >= builder.itemCapacity) {
    builder.error = BuildError::kItemTable;
    return;
  }
  item.name = AddItemText(builder, item.name);
  // If the name failed to fit, the item is dropped too.
  if (Stopped(builder)) return;
  builder.items.push_back(std::move(item));
}

void AddPageHeaderItem(OptionItemBuilder& builder, int pubId) {
  OptionItem header;
  header.level = 1;
  // A resource id, so the header takes no text-table entry.
  header.name = kHeaderItemName;
  header.flags = OPTIF_CALLBACK;
  header.selection = kHeaderItemIcon;
  header.helpIndex = 0;
  header.pubId = pubId;
  AddOptionItem(builder, std::move(header));
}

OptionItem* FindItemByPubId(OptionItemBuilder& builder, int pubId) {
  const auto found =
      std::find_if(builder.items.begin(), builder.items.end(), [&](const OptionItem& i) { return i.pubId == pubId; });
  // Returns the first match. The pointer is into the vector, so a later push_back can invalidate
  // it.
  return found != builder.items.end() ? &*found : nullptr;
}

void ResetItemSelection(OptionItemBuilder& builder, int pubId) {
  if (Stopped(builder)) return;
  OptionItem* item = FindItemByPubId(builder, pubId);
  if (item == nullptr) {
    builder.error = BuildError::kInvalidParameter;
    return;
  }
  // Items without an option type keep their selection too.
  if (item->hasOptionType && item->optionType != kOptionTypeNone) item->selection = 0;
}

std::u16string BuildErrorText(const OptionItemBuilder& builder) {
  switch (builder.error) {
    case BuildError::kNone:
      return {};
    case BuildError::kItemTable:
      return Numbered("ItemTable OverFlow!!\n( %d )", builder.itemAttempts);
    case BuildError::kTypeTable:
      return Numbered("TypeTable OverFlow!!\n( %d )", 0);
    case BuildError::kParamTable:
      return Numbered("ParamTable OverFlow!!\n( %d )", 0);
    case BuildError::kTextTable:
      return Numbered("TextTable OverFlow!!\n( %d )", builder.textAttempts);
    case BuildError::kHalftoneTable:
      return Numbered("HTSetupTable OverFlow!!\n( %d )", 0);
    case BuildError::kExtCheckBoxTable:
      return Numbered("ExtCheckBoxTable OverFlow!!\n( %d )", 0);
    case BuildError::kExtPushButtonTable:
      return Numbered("ExtPushButtonTable OverFlow!!\n( %d )", 0);
    case BuildError::kAddParam:
      return u"NotEqual AddParam!!\n";
    case BuildError::kInvalidParameter:
      return u"Invalid Parameter!!\n";
  }
  // Reached for values outside the enumerators.
  return Numbered("Internal Error!!\n( %d )", static_cast<int>(builder.error));
}

bool ReportBuildError(const OptionItemBuilder& builder) {
  if (builder.error == BuildError::kNone) return true;
  // The beep comes first; the box then opens with no owner window.
  MessageBeep(MB_OK);
  const std::u16string text = BuildErrorText(builder);
  MessageBoxW(nullptr, text.c_str(), u"TreeViewMakeError", MB_ICONERROR | MB_SETFOREGROUND);
  return false;
}

}  // namespace zk::ui
