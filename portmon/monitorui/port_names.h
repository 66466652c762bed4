// The names a new port may take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zk::portui {

// False for a name with \ / : * ? " < > |; false with ERROR_ALREADY_EXISTS
// when a port of that name (in any case) exists, with
// ERROR_INVALID_PARAMETER when the ports cannot be listed.
bool IsValidPortName(std::u16string_view name, const std::optional<std::u16string>& server);

}  // namespace zk::portui
