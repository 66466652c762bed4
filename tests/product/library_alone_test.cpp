// Every library the suite ships stands on its own: it loads with immediate
// binding in a fresh process where nothing else is loaded (one process per
// library, so no library's dependencies make up for another's), and each
// printer access library links alone into a C program that calls it, run
// with immediate binding so that a name none of its libraries provides
// fails at the start, not at the first call that needs it.
#include "printeraccess/certconv/certconv_exports.h"
#include "printeraccess/common/result_code.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zk::test {
namespace {

struct ShippedLibrary {
  const char* name;
  const char* path;
};

constexpr ShippedLibrary kShippedLibraries[] = {
#include "shipped_libraries.inc"
};

class LibraryAloneTest : public TempSysrootTest {};

TEST_F(LibraryAloneTest, EveryShippedLibraryLoadsAloneWithImmediateBinding) {
  // All at once: the loads are independent processes.
  std::vector<std::optional<ChildProcess>> loads;
  for (const ShippedLibrary& library : kShippedLibraries) {
    loads.push_back(ChildProcess::Start(ZK_LOAD_LIBRARY_PATH, {library.path}));
  }
  for (std::size_t i = 0; i < loads.size(); ++i) {
    const char* name = kShippedLibraries[i].name;
    ASSERT_TRUE(loads[i]) << name;
    const auto loaded = loads[i]->Wait();
    ASSERT_TRUE(loaded) << name;
    EXPECT_EQ(loaded->exitCode, 0) << name << ": " << loaded->output;
  }
}

TEST_F(LibraryAloneTest, EachPrinterAccessLibraryLinksAloneIntoACProgramThatCallsIt) {
  struct Case {
    const char* program;
    std::string answer;
  };
  const std::string invalid = std::to_string(kLibraryInvalidArgument) + "\n";
  const Case cases[] = {
      {ZK_CALL_GMN08CT_PATH, invalid},
      {ZK_CALL_GMN08CT64_PATH, invalid},
      {ZK_CALL_GMN09CT_PATH, invalid},
      {ZK_CALL_GMN09CT64_PATH, invalid},
      {ZK_CALL_GMN12CE_PATH, std::to_string(certconv::kArgumentOrFileError) + " 0\n"},
  };
  for (const Case& c : cases) {
    const auto called = RunChild(c.program, {}, {.environment = {"LD_BIND_NOW=1"}});
    ASSERT_TRUE(called) << c.program;
    EXPECT_EQ(called->exitCode, 0) << c.program;
    EXPECT_EQ(called->output, c.answer) << c.program;
  }
}

}  // namespace
}  // namespace zk::test
