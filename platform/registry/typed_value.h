// Typed reads and writes of values for C++ callers. The reads follow
// RegGetValueW: ERROR_FILE_NOT_FOUND for a missing value,
// ERROR_UNSUPPORTED_TYPE for a value of another type, ERROR_DATATYPE_MISMATCH
// for a REG_DWORD that is not four bytes. The output is left alone on
// failure.
#pragma once

#include "platform/registry/registry.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk::registry {

// Any type, the bytes as stored.
LONG QueryValue(HKEY key, std::u16string_view name, DWORD& type, std::vector<BYTE>& data);
LONG SetValue(HKEY key, std::u16string_view name, DWORD type, std::span<const BYTE> data);

LONG GetDword(HKEY key, std::u16string_view name, DWORD& value);
LONG SetDword(HKEY key, std::u16string_view name, DWORD value);

// REG_SZ or REG_EXPAND_SZ (not expanded). The text ends at the first NUL,
// or at the end of the data when the writer left the terminator out.
LONG GetString(HKEY key, std::u16string_view name, std::u16string& value);
// Stored with its terminator. `type` is REG_SZ or REG_EXPAND_SZ, else
// ERROR_INVALID_PARAMETER.
LONG SetString(HKEY key, std::u16string_view name, std::u16string_view value, DWORD type = REG_SZ);

// REG_MULTI_SZ: the strings up to the empty one that ends the list (or the
// end of the data).
LONG GetMultiString(HKEY key, std::u16string_view name, std::vector<std::u16string>& values);
// ERROR_INVALID_PARAMETER for an empty string or one holding a NUL, which
// the format cannot carry.
LONG SetMultiString(HKEY key, std::u16string_view name, std::span<const std::u16string> values);

// The bytes of a REG_MULTI_SZ: each string and a NUL, then one more NUL.
// Empty strings are kept, for the few values whose format holds them
// ("PendingFileRenameOperations"); readers of ordinary lists stop there.
std::vector<BYTE> MultiStringBytes(std::span<const std::u16string> values);
// The strings of REG_MULTI_SZ bytes, empty ones included, up to the NUL that
// ends the last one; a final empty string (the list's end) is not one.
std::vector<std::u16string> MultiStringsWithEmpty(std::span<const BYTE> data);

// REG_BINARY.
LONG GetBinary(HKEY key, std::u16string_view name, std::vector<BYTE>& value);
LONG SetBinary(HKEY key, std::u16string_view name, std::span<const BYTE> value);

}  // namespace zk::registry
