// The outside libraries as the monitor loads them: from its own folder (here
// a private library folder holding copies of the stand-ins), called with
// the printer name and the record, and refused when others could have
// written the file or the entry is missing. Runs as its own program: the
// library folder is fixed at the first look.
#include "portmon/monitor/outside_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_sysroot.h"
#include "tools/outsidelibs/outside_script.h"

namespace zk::portmon {
namespace {

namespace fs = std::filesystem;

// The process's library folder, named before its first use and removed
// when the program ends.
struct LibraryFolder {
  LibraryFolder() : path(fs::temp_directory_path() / ("zk-outside-lib-" + std::to_string(::getpid()))) {
    fs::create_directories(path);
    ::setenv("ZK_LIBDIR", path.c_str(), 1);
  }
  ~LibraryFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

class OutsideLibraryTest : public test::TempSysrootTest {
 protected:
  void SetUp() override {
    static const LibraryFolder folder;
    folder_ = folder.path;
  }
  // Copies the stand-in `from` into the folder as library `as`.
  fs::path Install(const char* from, const char* as, fs::perms mode) {
    const fs::path to = folder_ / (std::string("lib") + as + ".so");
    fs::copy_file(fs::path(ZK_BUILD_LIBRARY_DIR) / (std::string("lib") + from + ".so"), to,
                  fs::copy_options::overwrite_existing);
    fs::permissions(to, mode);
    return to;
  }
  fs::path folder_;
};

TEST_F(OutsideLibraryTest, CallsTheEntryWithTheNameAndThePayload) {
  Install("TKW10IC0", "TKW10IC0", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::ofstream(outside::ScriptFile("TKW10IC0")) << "7 0";
  const OutsideLibrary library(u"TKW10IC0.DLL", "Encode");
  ASSERT_TRUE(library.Loaded());
  PrinterNameBuffer name{'Z', 'K', '-', '7', '1', '0', 'A', 'B', 'C', 'D', 'X', 'Y'};
  const std::uint8_t payload[] = {'A', 0x01};
  int handle = 0;
  EXPECT_EQ(library.Call(&handle, name, payload), 7);
  EXPECT_EQ(library.Call(nullptr, name, {}), 0);
  std::ifstream log(outside::LogFile("TKW10IC0"));
  std::string first, second;
  std::getline(log, first);
  std::getline(log, second);
  // Ten characters of the name reach the library.
  EXPECT_EQ(first, "Encode printer=set value=0 name=ZK-710ABCD length=2 payload=A\\x01 -> 7");
  EXPECT_EQ(second, "Encode printer=null value=0 name=ZK-710ABCD length=0 payload=null -> 0");
}

TEST_F(OutsideLibraryTest, RefusesWhatOthersCouldHaveWrittenAndWhatLacksTheEntry) {
  using P = fs::perms;
  const P own = P::owner_read | P::owner_write;
  const struct {
    const char* from;
    P mode;
    bool loaded;
  } cases[] = {
      {"TKW10IC0", own | P::group_read | P::others_read, true},
      {"TKW10IC0", own | P::group_write, false},
      {"TKW10IC0", own | P::others_write, false},
      {"TKW10EX", own, false},  // UserPort, no Encode
  };
  for (const auto& c : cases) {
    Install(c.from, "TKW10IC1", c.mode);
    EXPECT_EQ(OutsideLibrary(u"TKW10IC1.DLL", "Encode").Loaded(), c.loaded) << c.from << " " << static_cast<int>(c.mode);
  }
  EXPECT_FALSE(OutsideLibrary(u"TKW10XX.DLL", "Encode").Loaded());
}

}  // namespace
}  // namespace zk::portmon
