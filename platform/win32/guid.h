// The 128-bit identifier of classes and interfaces, laid out as Win32 lays
// it out, and its registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include "platform/win32/types.h"

#include <optional>
#include <string>
#include <string_view>

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
};
static_assert(sizeof(GUID) == 16);

namespace zk::win32 {

// Upper-case hex digits, in braces.
std::u16string GuidText(const GUID& guid);
// Either case, braces required; nullopt for anything else.
std::optional<GUID> ParseGuid(std::u16string_view text);

}  // namespace zk::win32
