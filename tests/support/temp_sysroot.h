// A private sysroot for a test: a fresh temporary folder that this process
// uses (zk::sysroot::UseRoot) and that ZK_ROOT names, so child processes use
// it too. At the end the folder is removed and ZK_ROOT gets its former value
// back; the process keeps pointing at the removed folder until the next
// TempSysroot, rather than at the user's real one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace zk::test {

class TempSysroot {
 public:
  TempSysroot();
  ~TempSysroot();
  TempSysroot(const TempSysroot&) = delete;
  TempSysroot& operator=(const TempSysroot&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<std::string> formerZkRoot_;
};

// Base of a test fixture that runs each test in its own sysroot.
class TempSysrootTest : public ::testing::Test {
 protected:
  TempSysroot sysroot_;
};

}  // namespace zk::test
