// Tests that act as another local user (a child started as that user by a
// test running as root): the sysroot opened to every user, and whether a
// program can be run by a user without rights of its own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zk::test {

// Runs a program as another user.
inline constexpr char kSetpriv[] = "/usr/bin/setpriv";

// `program` with its arguments as `user` (0: as this process runs), as a
// program and argument vector to start.
inline std::pair<std::string, std::vector<std::string>> AsUser(uid_t user, const std::string& program,
                                                               std::vector<std::string> arguments) {
  if (user == 0) return {program, std::move(arguments)};
  const std::string id = std::to_string(user);
  std::vector<std::string> line{"--reuid=" + id, "--regid=" + id, "--clear-groups", program};
  line.insert(line.end(), arguments.begin(), arguments.end());
  return {kSetpriv, std::move(line)};
}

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
