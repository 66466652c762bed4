// The library exports exactly the converter's two names.
#include "platform/sysroot/sysroot.h"
#include "product/product_build.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace zk::certconv::test {
namespace {

TEST(CertConvExportsTest, ExportsExactlyTheTwoConversions) {
  const std::u16string_view name = product::CurrentBuild().files.certificateConverter;
  const std::filesystem::path library =
      sysroot::LibraryDirectory() / ("lib" + std::string(name.begin(), name.end()) + ".so");
  const auto run = zk::test::RunChild("/usr/bin/nm", {"-D", "--defined-only", library.string()});
  ASSERT_TRUE(run.has_value());
  ASSERT_EQ(run->exitCode, 0);
  std::set<std::string> names;
  std::istringstream lines(run->output);
  for (std::string address, kind, symbol; lines >> address >> kind >> symbol;) names.insert(symbol);
  EXPECT_EQ(names, (std::set<std::string>{"ZKIKE_DerToPem", "ZKIKE_Pkcs12"}));
}

}  // namespace
}  // namespace zk::certconv::test
