// The libraries are looked for, and bound, only in the installation's
// library folder: a file of the same name in the working folder counts for
// nothing; a library bound once keeps its functions; a missing function is
// told apart from a missing library.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "statusmonitor/library_binding.h"
#include "tests/support/temp_sysroot.h"

namespace zk::statmon {
namespace {

class LibraryBindingTest : public test::TempSysrootTest {
 protected:
  void SetUp() override {
    formerFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(sysroot_.Path());
  }
  void TearDown() override { std::filesystem::current_path(formerFolder_); }

  std::filesystem::path formerFolder_;
};

TEST_F(LibraryBindingTest, OnlyTheLibraryFolderCounts) {
  EXPECT_TRUE(LibraryFilePresent(u"GMN08CT.dll"));
  EXPECT_TRUE(LibraryFilePresent(u"GMN09CT"));
  // Look-alikes in the working folder, under both forms of the name.
  for (const char* file : {"ZKABSENT.dll", "libZKABSENT.so"}) std::ofstream(file) << "x";
  EXPECT_FALSE(LibraryFilePresent(u"ZKABSENT.dll"));
  EXPECT_FALSE(LibraryFilePresent(u".\\ZKABSENT.dll"));
  BoundLibrary absent(u"ZKABSENT");
  EXPECT_THROW(absent.Entry<void (*)()>("Anything"), LibraryMissing);
  // Tried again at the next call, and still missing.
  EXPECT_THROW(absent.Entry<void (*)()>("Anything"), LibraryMissing);
}

TEST_F(LibraryBindingTest, AFunctionIsLookedUpByNameAndAMissingOneIsToldApart) {
  BoundLibrary net(u"GMN09CT");
  const auto first = net.Entry<void (*)()>("P_Connect");
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(net.Entry<void (*)()>("P_Connect"), first);
  EXPECT_THROW(net.Entry<void (*)()>("P_NoSuchCall"), EntryMissing);
}

}  // namespace
}  // namespace zk::statmon
