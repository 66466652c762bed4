// The names a shared library exports, as `nm -D --defined-only` lists them;
// nullopt when nm cannot read the library.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"

namespace zk::test {

inline std::optional<std::set<std::string>> ExportedNames(const std::filesystem::path& library) {
  const auto run = RunChild("/usr/bin/nm", {"-D", "--defined-only", library.string()});
  if (!run || run->exitCode != 0) return std::nullopt;
  std::set<std::string> names;
  std::istringstream lines(run->output);
  for (std::string address, kind, name; lines >> address >> kind >> name;) names.insert(name);
  return names;
}

}  // namespace zk::test
