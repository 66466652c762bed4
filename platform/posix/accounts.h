// The host's accounts, as the users of the machine the sysroot stands for.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace zk::posix {

// The name of the account of `uid`; nothing for a uid without one. Each
// caller says such a user in its own words.
std::optional<std::string> AccountName(uid_t uid);

}  // namespace zk::posix
