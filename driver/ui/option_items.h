// The option items a sheet hands the common user interface: one header item
// per dialog page. The tables are sized when the sheet opens; once one
// overflows (or an item is asked for that does not exist) the builder keeps
// the error and takes nothing more, and ReportBuildError tells the user.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "platform/win32/types.h"

namespace zk::ui {

inline constexpr DWORD OPTIF_CALLBACK = 0x00000040;
inline constexpr WORD kHeaderItemName = 64734;  // the common user interface's string
inline constexpr DWORD kHeaderItemIcon = 64000;
inline constexpr int kFirstPagePubId = 100;
inline constexpr int kTextEntryChars = 64;

enum class BuildError : int {
  kNone = 0,
  kItemTable = 1,
  kTypeTable = 2,
  kParamTable = 3,
  kTextTable = 4,
  kHalftoneTable = 5,
  kExtCheckBoxTable = 6,
  kExtPushButtonTable = 7,
  kAddParam = 8,
  kInvalidParameter = 9,
};

// A name is a resource id of the common user interface or a text of ours.
using ItemName = std::variant<WORD, std::u16string>;

struct OptionItem {
  int level = 0;
  ItemName name;
  DWORD flags = 0;
  DWORD selection = 0;
  bool hasOptionType = false;
  int optionType = 0;
  int helpIndex = 0;
  int pubId = 0;
};

struct OptionItemBuilder {
  BuildError error = BuildError::kNone;
  std::size_t itemCapacity = 0;
  std::size_t textCapacity = 0;
  int itemAttempts = 0;
  int textAttempts = 0;
  bool closed = false;
  std::vector<OptionItem> items;
  std::vector<std::u16string> texts;
};

// Capacities: the configured ones (none beyond the headers) plus one item per
// dialog page.
void AllocOptionTables(OptionItemBuilder& builder, int dialogPages);
void AddPageHeaderItem(OptionItemBuilder& builder, int pubId);
void AddOptionItem(OptionItemBuilder& builder, OptionItem item);
// The name as the item keeps it: a resource id as it is, a text copied into
// the text table (cut to its entry).
ItemName AddItemText(OptionItemBuilder& builder, const ItemName& name);
void ResetItemSelection(OptionItemBuilder& builder, int pubId);
OptionItem* FindItemByPubId(OptionItemBuilder& builder, int pubId);
// True without an error; otherwise a beep and a message box naming it.
bool ReportBuildError(const OptionItemBuilder& builder);
// The text of that message box.
std::u16string BuildErrorText(const OptionItemBuilder& builder);

}  // namespace zk::ui
