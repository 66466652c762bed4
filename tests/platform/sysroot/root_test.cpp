/*
 * Checks how the sysroot root is chosen and laid out. Child processes run ZK_SYSROOT_PROBE, which
 * prints "root=" and "libdir=" lines, so the environment decides the root without touching this
 * process. In-process cases use UseRoot to switch roots: existing folders are reused whatever
 * their case, readers copying Root() run during switches, and shared folders get world-writable
 * sticky permissions. Each in-process switch ends by setting the fixture's root again.
 */
#include "platform/sysroot/sysroot.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RootTest : public zk::test::TempSysrootTest {
 protected:
  // What a fresh process sees with `environment` over a cleared sysroot
  // environment.
  std::string Probe(const std::vector<std::string>& environment) {
    zk::test::ChildOptions options;
    // These variables are cleared first so the parent's values cannot leak in; the caller's
    // entries are appended after and override them.
    options.environment = {"ZK_ROOT", "XDG_DATA_HOME", "HOME", "ZK_LIBDIR"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    const auto result = zk::test::RunChild(ZK_SYSROOT_PROBE, {}, options);
    // EXPECT instead of ASSERT because the helper returns a value; on failure it returns an empty
    // string, so the caller's find checks fail too.
    EXPECT_TRUE(result && result->exitCode == 0);
    return result ? result->output : std::string();
  }
};

TEST_F(RootTest, EnvironmentChoosesTheRootAndItsLayoutIsMade) {
  const fs::path base = sysroot_.Path() / "probe";
  const struct {
    std::vector<std::string> environment;
    fs::path root;
  } cases[] = {
      {{"ZK_ROOT=" + (base / "zk").string(), "XDG_DATA_HOME=" + (base / "xdg").string(),
        "HOME=" + (base / "home").string()},
       base / "zk"},
      {{"XDG_DATA_HOME=" + (base / "xdg").string(), "HOME=" + (base / "home").string()},
       base / "xdg" / "zk710" / "root"},
      {{"ZK_ROOT=", "XDG_DATA_HOME=relative", "HOME=" + (base / "home").string()},
       base / "home" / ".local" / "share" / "zk710" / "root"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_NE(Probe(c.environment).find("root=" + c.root.string() + "\n"), std::string::npos);
    // The child also creates the folder layout under the chosen root.
    EXPECT_TRUE(fs::is_directory(c.root / "c" / "Windows" / "System32" / "spool" / "PRINTERS"));
    EXPECT_TRUE(fs::is_directory(c.root / "registry"));
  }
}

TEST_F(RootTest, LibraryFolderIsThePlatformLibrarysUnlessZkLibdirSaysOtherwise) {
  const fs::path own = fs::path(ZK_PLATFORM_LIBDIR).lexically_normal();
  const std::string home = "HOME=" + (sysroot_.Path() / "home").string();
  EXPECT_NE(Probe({home}).find("libdir=" + own.string() + "\n"), std::string::npos);
  // The trailing slash of ZK_LIBDIR is dropped: "/opt/zk/lib/" is reported as "/opt/zk/lib".
  EXPECT_NE(Probe({home, "ZK_LIBDIR=/opt/zk/lib/"}).find("libdir=/opt/zk/lib\n"),
            std::string::npos);
}

TEST_F(RootTest, ExistingFoldersAreReusedInAnyCase) {
  const fs::path other = sysroot_.Path() / "other";
  fs::create_directories(other / "c" / "windows" / "system32");
  // The lower-case windows/system32 already exists, so it is reused and no second "Windows" folder
  // is made; the listing holds exactly three names.
  zk::sysroot::UseRoot(other);
  EXPECT_EQ(zk::sysroot::Root(), other);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(other / "c")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Program Files", "Users", "windows"}));
  EXPECT_TRUE(fs::is_directory(other / "c" / "windows" / "system32" / "spool" / "drivers" / "x64" / "3"));
  zk::sysroot::UseRoot(sysroot_.Path());
}

TEST_F(RootTest, ReadersStaySafeWhileTheRootSwitches) {
  const fs::path first = sysroot_.Path();
  const fs::path second = sysroot_.Path() / "second";
  std::atomic<bool> done{false};
  std::atomic<int> unexpected{0};
  // The reader copies Root() in a loop during the switches and counts any value that is neither
  // root.
  std::thread reader([&] {
    while (!done.load()) {
      const fs::path seen = zk::sysroot::Root();  // a copy made from the reference
      if (seen != first && seen != second) {
        ++unexpected;
      }
    }
  });
  for (int i = 0; i < 200; ++i) {
    // 200 switches end with i = 199, which is odd, so the last root set is `first`.
    zk::sysroot::UseRoot(i % 2 == 0 ? second : first);
  }
  done = true;
  reader.join();
  EXPECT_EQ(unexpected.load(), 0);
  EXPECT_EQ(zk::sysroot::Root(), first);
}

TEST_F(RootTest, StandInFoldersLiveInTheRoot) {
  // The run and state folders are created inside the root, and StateDirectory makes its folder.
  EXPECT_EQ(zk::sysroot::RunDirectory(), sysroot_.Path() / "run");
  const fs::path state = zk::sysroot::StateDirectory("spooler");
  EXPECT_EQ(state, sysroot_.Path() / "state" / "spooler");
  EXPECT_TRUE(fs::is_directory(state));
}

// Every local user writes into a few folders; the layout opens them to all
// (sticky), also where an earlier version made them private, and leaves
// every other folder as it was made.
TEST_F(RootTest, TheFoldersEveryUserWritesIntoAreOpenToAllAndSticky) {
  const fs::path other = sysroot_.Path() / "other";
  const fs::path spool = other / "c" / "Windows" / "System32" / "spool" / "PRINTERS";
  fs::create_directories(spool);
  fs::create_directories(other / "state" / "spooler");
  // The folders start private to their owner; UseRoot must reopen them to perms::all plus the
  // sticky bit.
  fs::permissions(spool, fs::perms::owner_all);
  fs::permissions(other / "state" / "spooler", fs::perms::owner_all);
  zk::sysroot::UseRoot(other);
  for (const fs::path& folder : {other / "run", other / "run" / "spooler", other / "run" / "pipes", other / "run" / "locks",
                                 other / "state" / "spooler", other / "state" / "spooler" / "ended", spool}) {
    EXPECT_EQ(fs::symlink_status(folder).permissions() & fs::perms::mask, fs::perms::all | fs::perms::sticky_bit)
        << folder;
  }
  // Folders outside the shared set, such as registry and Temp, stay closed to writes by others.
  EXPECT_EQ(fs::symlink_status(other / "registry").permissions() & fs::perms::others_write, fs::perms::none);
  EXPECT_EQ(fs::symlink_status(other / "c" / "Windows" / "Temp").permissions() & fs::perms::others_write,
            fs::perms::none);
  zk::sysroot::UseRoot(sysroot_.Path());
}

}  // namespace
