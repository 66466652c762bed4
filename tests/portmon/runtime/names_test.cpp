// Every runtime name of the product table is built and answers as the runtime.
#include "platform/loader/loader.h"
#include "product/product_build.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

namespace {

class RuntimeNamesTest : public zk::test::TempSysrootTest {};

TEST_F(RuntimeNamesTest, EachRuntimeBuildLoadsUnderItsName) {
  const auto& files = zk::product::CurrentBuild().files;
  for (std::u16string_view name : {files.runtimeX64, files.runtimeX86, files.usbMonitorRuntime, files.optionUiRuntime}) {
    const std::u16string file(name);
    HMODULE module = LoadLibraryW(file.c_str());
    ASSERT_NE(module, nullptr) << std::string(file.begin(), file.end());
    using Version = DWORD (*)();
    auto version = reinterpret_cast<Version>(GetProcAddress(module, "RtouGetCoreVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 0x8010u);
    EXPECT_NE(GetProcAddress(module, "RtouSendMessage"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "Dispatch"), nullptr);  // nothing else leaks out
    FreeLibrary(module);
  }
}

}  // namespace
