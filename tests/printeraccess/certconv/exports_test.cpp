// The library exports exactly the converter's two names.
#include "platform/sysroot/sysroot.h"
#include "product/product_build.h"
#include "tests/support/exported_names.h"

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
  EXPECT_EQ(zk::test::ExportedNames(library), (std::set<std::string>{"ZKIKE_DerToPem", "ZKIKE_Pkcs12"}));
}

}  // namespace
}  // namespace zk::certconv::test
