// A program of the suite asked about its arguments, on the test's sysroot,
// with what it says on standard error kept. It runs headless: a program that
// started instead of answering waits for no user and is seen not to end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

namespace zk::test {

class UsageRunTest : public TempSysrootTest {
 protected:
  ChildSaid Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    const auto said = RunChildKeepingError(program, arguments, sysroot_.Path() / "stderr.txt",
                                           {.environment = {"ZK_DESKTOP", "ZK_UI_DRIVER"}});
    if (!said) {
      std::string line = program.filename().string();
      for (const auto& argument : arguments) line += " " + argument;
      ADD_FAILURE() << line << " did not start or end";
    }
    return said.value_or(ChildSaid{});
  }
};

}  // namespace zk::test
