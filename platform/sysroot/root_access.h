// Whether this process's user can reach a sysroot: told where the sysroot
// is opened, since what fails after it would otherwise hide the reason.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zk::sysroot {

// Words naming the folder the current user cannot pass on the way to
// sysroot `root`, or `root` itself; nothing when the user can enter it.
std::optional<std::string> RootAccessProblem(const std::filesystem::path& root);

// RootAccessProblem of the current sysroot as found when it was opened (and
// said then on standard error), opening it when that has not been done yet.
std::optional<std::string> CurrentRootProblem();

}  // namespace zk::sysroot
