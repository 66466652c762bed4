// CouFlagsValueToString and CouEnumValueToString.
#include "portmon/runtime/key_tables.h"

#include <string>
#include <string_view>

namespace {

// A table not among the exported ones ends at its end row; this bounds the
// search for one that lacks it.
constexpr std::size_t kMaxForeignRows = 4096;
constexpr std::u16string_view kEndName = u"-1";

std::span<const OU_KEY_STR_tag> RowsOf(const OU_KEY_STR_tag* table) {
  if (table == nullptr) return {};
  for (const auto& known : zk::rt::ExportedKeyTables()) {
    if (known.rows == table) return {table, known.count};
  }
  std::size_t n = 0;
  while (n < kMaxForeignRows &&
         !(table[n].value == 0xFFFFFFFF && table[n].name != nullptr && table[n].name == kEndName)) {
    ++n;
  }
  return {table, n};
}

// Writes as much of `text` as fits, always terminated.
void Put(std::u16string_view text, WCHAR* out, DWORD capacity) {
  if (out == nullptr || capacity == 0) return;
  const std::size_t n = text.size() < capacity ? text.size() : capacity - 1;
  text.copy(out, n);
  out[n] = u'\0';
}

}  // namespace

void CouFlagsValueToString(const OU_KEY_STR_tag* table, DWORD value, WCHAR* out, DWORD capacity) {
  std::u16string text;
  for (const auto& row : RowsOf(table)) {
    if ((row.value & value) == 0 || row.name == nullptr) continue;
    if (!text.empty()) text += u" | ";
    text += row.name;
  }
  Put(text, out, capacity);
}

void CouEnumValueToString(const OU_KEY_STR_tag* table, DWORD value, WCHAR* out, DWORD capacity) {
  for (const auto& row : RowsOf(table)) {
    if (row.value == value && row.name != nullptr) return Put(row.name, out, capacity);
  }
  Put(u"<unknown>", out, capacity);
}
