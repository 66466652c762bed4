// Tests that act as another local user (a child started as that user by a
// test running as root): the sysroot opened to every user, and whether a
// program can be run by a user without rights of its own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>

namespace zk::test {

// The sysroot stands for one machine: every local user reaches its folders.
void OpenToEveryUser(const std::filesystem::path& root);

// Whether a user without rights of its own can run `program`: every folder
// above it searchable and the file executable by others.
bool RunnableByOthers(const std::filesystem::path& program);

// Makes this process (a child forked for it) the user `uid`, with its group
// and no others, for good. False when it cannot.
bool BecomeUser(uid_t uid);

// Runs `work` in a forked child as the user `uid`: its answer as the
// child's exit code, or -1 when the child could not become that user or end.
int ExitCodeAsUser(uid_t uid, const std::function<int()>& work);

}  // namespace zk::test
