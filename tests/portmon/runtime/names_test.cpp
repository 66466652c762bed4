// Every runtime name of the product table is built and answers as the runtime.
#include "platform/loader/loader.h"
#include "platform/sysroot/library_naming.h"
#include "platform/sysroot/sysroot.h"
#include "product/product_build.h"
#include "tests/support/exported_names.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Adds no members; each test runs under the setup and teardown of TempSysrootTest.
class RuntimeNamesTest : public zk::test::TempSysrootTest {};

TEST_F(RuntimeNamesTest, EachRuntimeBuildLoadsUnderItsName) {
  const auto& files = zk::product::CurrentBuild().files;
  // The four runtime files of the current build are loaded by bare name, so the loader's search
  // must find each one, and each must export the runtime's entry points.
  for (std::u16string_view name : {files.runtimeX64, files.runtimeX86, files.usbMonitorRuntime, files.optionUiRuntime}) {
    const std::u16string file(name);
    HMODULE module = LoadLibraryW(file.c_str());
    // The UTF-16 name is narrowed unit by unit for the failure message, which reads correctly only
    // for ASCII names.
    ASSERT_NE(module, nullptr) << std::string(file.begin(), file.end());
    using Version = DWORD (*)();
    auto version = reinterpret_cast<Version>(GetProcAddress(module, "RtouGetCoreVersion"));
    ASSERT_NE(version, nullptr);
    // Each of the four files must report the same core version, 0x8010.
    EXPECT_EQ(version(), 0x8010u);
    EXPECT_NE(GetProcAddress(module, "RtouSendMessage"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "Dispatch"), nullptr);  // nothing else leaks out
    FreeLibrary(module);
  }
}

// The value-name tables and their two functions: the maker's x86 build
// exports the functions without the tables, every other build both.
TEST_F(RuntimeNamesTest, OnlyTheMakersX86BuildKeepsTheValueNameTablesToItself) {
  const auto& files = zk::product::CurrentBuild().files;
  for (std::u16string_view name : {files.runtimeX64, files.runtimeX86, files.usbMonitorRuntime, files.optionUiRuntime}) {
    const std::u16string file(name);
    SCOPED_TRACE(std::string(file.begin(), file.end()));
    HMODULE module = LoadLibraryW(file.c_str());
    ASSERT_NE(module, nullptr);
    // The comparison is by file name, so a current build whose x86 runtime has the maker's name is
    // held to the maker's rule as well.
    const bool tables = name != zk::product::kMakerBuild.files.runtimeX86;
    for (const char* table : {"keystrPrinterInfo1Flags", "keystrDevmode_dmPaperSize", "keystrOptUIEventFlags"}) {
      EXPECT_EQ(GetProcAddress(module, table) != nullptr, tables) << table;
    }
    // The export table is also read from the file on disk, whose name wraps the runtime name in
    // the library prefix and suffix, so the counts below cover every export and not just the three
    // sampled names.
    const std::u16string host =
        std::u16string(zk::sysroot::kLibraryPrefix) + file + std::u16string(zk::sysroot::kLibrarySuffix);
    const auto names = zk::test::ExportedNames(zk::sysroot::LibraryDirectory() / std::string(host.begin(), host.end()));
    ASSERT_TRUE(names.has_value());
    // Where the tables are kept there are 27 names starting with keystr, and none otherwise; both
    // ValueToString functions stay exported in every build.
    EXPECT_EQ(std::count_if(names->begin(), names->end(), [](const std::string& n) { return n.starts_with("keystr"); }),
              tables ? 27 : 0);
    EXPECT_EQ(std::count_if(names->begin(), names->end(), [](const std::string& n) { return n.find("ValueToString") != std::string::npos; }),
              2);
    FreeLibrary(module);
  }
}

}  // namespace
