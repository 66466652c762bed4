// Tests that act as another local user (a child started as that user by a
// test running as root): the sysroot opened to every user, and whether a
// program can be run by a user without rights of its own.
#pragma once

#include <filesystem>

namespace zk::test {

// The sysroot stands for one machine: every local user reaches its folders.
void OpenToEveryUser(const std::filesystem::path& root);

// Whether a user without rights of its own can run `program`: every folder
// above it searchable and the file executable by others.
bool RunnableByOthers(const std::filesystem::path& program);

}  // namespace zk::test
