/*
 * Provides typed reads and writes of registry values on top of detail::QueryValue and
 * detail::SetValue. It converts between stored bytes and DWORDs, UTF-16 strings and string lists,
 * always as little-endian. Each getter reads into a local buffer and checks the stored type
 * through Get before converting, so the caller's output changes only on success. MultiStringBytes
 * and MultiStringsWithEmpty encode and decode REG_MULTI_SZ data without the empty-string rules of
 * the typed calls.
 */
#include "platform/registry/typed_value.h"

#include "platform/codec/little_endian.h"
#include "platform/registry/key_operations.h"
#include "platform/win32/errors.h"

namespace zk::registry {

namespace {

constexpr LONG Code(DWORD error) { return static_cast<LONG>(error); }

// Registry text is UTF-16LE whatever the host's byte order.
std::u16string UnitsOf(std::span<const BYTE> data) {
  // An odd trailing byte is dropped, so 5 bytes give 2 units.
  std::u16string units(data.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = le::Load<char16_t>(data, 2 * i);
  }
  return units;
}

void AppendUnits(std::vector<BYTE>& data, std::u16string_view units) {
  for (const char16_t unit : units) {
    // The low byte comes first, so u'A' (0x0041) is stored as 41 00.
    data.push_back(static_cast<BYTE>(unit));
    data.push_back(static_cast<BYTE>(unit >> 8));
  }
}

// Reads the value and checks its type.
LONG Get(HKEY key, std::u16string_view name, std::initializer_list<DWORD> types,
         std::vector<BYTE>& data) {
  DWORD type = REG_NONE;
  if (const LONG error = detail::QueryValue(key, name, type, data)) {
    return error;
  }
  // A type outside the allowed list fails with ERROR_UNSUPPORTED_TYPE even though `data` was
  // already read. This is harmless because every caller passes a local buffer.
  for (const DWORD allowed : types) {
    if (type == allowed) {
      return 0;
    }
  }
  return Code(ERROR_UNSUPPORTED_TYPE);
}

}  // namespace

LONG QueryValue(HKEY key, std::u16string_view name, DWORD& type, std::vector<BYTE>& data) {
  return detail::QueryValue(key, name, type, data);
}

LONG SetValue(HKEY key, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
  return detail::SetValue(key, name, type, data);
}

LONG GetDword(HKEY key, std::u16string_view name, DWORD& value) {
  std::vector<BYTE> data;
  if (const LONG error = Get(key, name, {REG_DWORD}, data)) {
    return error;
  }
  // A REG_DWORD of any length other than 4 is rejected rather than padded or truncated.
  if (data.size() != sizeof(DWORD)) {
    return Code(ERROR_DATATYPE_MISMATCH);
  }
  value = le::Load<DWORD>(data, 0);
  return 0;
}

LONG SetDword(HKEY key, std::u16string_view name, DWORD value) {
  // For example, 0x12345678 is stored as 78 56 34 12.
  const BYTE data[] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                       static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
  return detail::SetValue(key, name, REG_DWORD, data);
}

LONG GetString(HKEY key, std::u16string_view name, std::u16string& value) {
  std::vector<BYTE> data;
  if (const LONG error = Get(key, name, {REG_SZ, REG_EXPAND_SZ}, data)) {
    return error;
  }
  std::u16string units = UnitsOf(data);
  // For example, "ab\0" gives "ab", while data that lacks a terminator is kept whole.
  if (const auto end = units.find(u'\0'); end != std::u16string::npos) {
    units.resize(end);
  }
  value = std::move(units);
  return 0;
}

LONG SetString(HKEY key, std::u16string_view name, std::u16string_view value, DWORD type) {
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    return Code(ERROR_INVALID_PARAMETER);
  }
  std::vector<BYTE> data;
  // The text plus its terminator, at two bytes per unit: "ab" takes 6 bytes.
  data.reserve((value.size() + 1) * 2);
  AppendUnits(data, value);
  AppendUnits(data, std::u16string_view(u"\0", 1));
  return detail::SetValue(key, name, type, data);
}

LONG GetMultiString(HKEY key, std::u16string_view name, std::vector<std::u16string>& values) {
  std::vector<BYTE> data;
  if (const LONG error = Get(key, name, {REG_MULTI_SZ}, data)) {
    return error;
  }
  const std::u16string units = UnitsOf(data);
  std::vector<std::u16string> strings;
  std::u16string_view rest = units;
  while (!rest.empty()) {
    // A missing NUL makes find return npos, so `end` is capped at the remaining length. This lets
    // an unended last string still be taken.
    const std::size_t end = std::min(rest.find(u'\0'), rest.size());
    if (end == 0) {
      break;  // the empty string that ends the list
    }
    strings.emplace_back(rest.substr(0, end));
    // The cap keeps the skip inside the view when the last string has no NUL after it. For
    // example, "a\0b" yields {a, b}.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  values = std::move(strings);
  return 0;
}

LONG SetMultiString(HKEY key, std::u16string_view name, std::span<const std::u16string> values) {
  for (const auto& value : values) {
    // An empty string would write two NULs in a row, which readers take as the end of the list and
    // would drop everything after it.
    if (value.empty() || value.find(u'\0') != std::u16string::npos) {
      return Code(ERROR_INVALID_PARAMETER);
    }
  }
  return detail::SetValue(key, name, REG_MULTI_SZ, MultiStringBytes(values));
}

std::vector<BYTE> MultiStringBytes(std::span<const std::u16string> values) {
  std::vector<BYTE> data;
  for (const auto& value : values) {
    AppendUnits(data, value);
    AppendUnits(data, std::u16string_view(u"\0", 1));
  }
  // {"a", "b"} becomes a\0b\0\0, which is 10 bytes; an empty list becomes a single NUL, which is 2
  // bytes.
  AppendUnits(data, std::u16string_view(u"\0", 1));
  return data;
}

std::vector<std::u16string> MultiStringsWithEmpty(std::span<const BYTE> data) {
  const std::u16string units = UnitsOf(data);
  std::vector<std::u16string> strings;
  std::size_t start = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u'\0') {
      // Consecutive NULs produce empty strings: a\0\0b\0\0 first gives {a, "", b, ""}, and the
      // final pop below leaves {a, "", b}.
      strings.push_back(units.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < units.size()) strings.push_back(units.substr(start));  // a last string left unended
  // The empty string that ends the list.
  if (!strings.empty() && strings.back().empty()) strings.pop_back();
  return strings;
}

LONG GetBinary(HKEY key, std::u16string_view name, std::vector<BYTE>& value) {
  std::vector<BYTE> data;
  if (const LONG error = Get(key, name, {REG_BINARY}, data)) {
    return error;
  }
  value = std::move(data);
  return 0;
}

LONG SetBinary(HKEY key, std::u16string_view name, std::span<const BYTE> value) {
  return detail::SetValue(key, name, REG_BINARY, value);
}

}  // namespace zk::registry
