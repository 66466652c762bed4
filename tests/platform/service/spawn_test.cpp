// Programs started with an argument vector: what they inherit of the
// starter's descriptors.
#include "platform/process/spawn.h"
#include "tests/support/sysroot_files.h"
#include "tests/support/temp_sysroot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace zk::test {
namespace {

using SpawnTest = TempSysrootTest;

// The descriptors the probe saw open, once it has listed them.
std::set<int> ListedDescriptors(const std::filesystem::path& listing) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::set<int> fds;
  while (std::chrono::steady_clock::now() < limit) {
    std::ifstream in(listing.string() + ".done");
    if (in) {
      std::ifstream list(listing);
      for (int fd; list >> fd;) fds.insert(fd);
      return fds;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return fds;
}

TEST_F(SpawnTest, AProgramInheritsOnlyTheStandardHandlesWhenAskedSo) {
  // A probe program of the sysroot listing its own open descriptors.
  PutFile(u"C:\\probe.exe", "#!/bin/sh\nls /proc/$$/fd > \"$1\"\ntouch \"$1.done\"\n");
  const auto probe = HostOf(u"C:\\probe.exe");
  std::filesystem::permissions(probe, std::filesystem::perms::owner_all);
  // Left open across exec, as a careless starter might.
  const int open = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(open, 3);
  struct Case {
    process::Inherit inherit;
    bool seen;
  } cases[] = {{process::Inherit::kOpenDescriptors, true}, {process::Inherit::kStandardOnly, false}};
  int n = 0;
  for (const auto& c : cases) {
    const auto listing = sysroot_.Path() / ("fds" + std::to_string(++n));
    ASSERT_TRUE(process::Spawn({u"C:\\probe.exe", listing.u16string()}, {}, c.inherit));
    const auto fds = ListedDescriptors(listing);
    ASSERT_TRUE(fds.count(0) && fds.count(1) && fds.count(2));
    EXPECT_EQ(fds.count(open) == 1, c.seen) << n;
  }
  ::close(open);
}

}  // namespace
}  // namespace zk::test
