// The registry operations on text views, under the Win32-shaped calls and
// the C++ helpers alike.
#pragma once

#include "platform/registry/registry.h"

#include <span>
#include <string_view>
#include <vector>

namespace zk::registry::detail {

LONG CreateKey(HKEY key, std::u16string_view subKey, REGSAM access, HKEY& result,
               DWORD* disposition);
LONG OpenKey(HKEY key, std::u16string_view subKey, REGSAM access, HKEY& result);
LONG QueryValue(HKEY key, std::u16string_view name, DWORD& type, std::vector<BYTE>& data);
LONG SetValue(HKEY key, std::u16string_view name, DWORD type, std::span<const BYTE> data);
// RegDeleteKeyW on the counted name: a name holding a NUL names no key.
LONG DeleteKey(HKEY key, std::u16string_view subKey);

}  // namespace zk::registry::detail
