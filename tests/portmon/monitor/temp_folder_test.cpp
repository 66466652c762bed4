// The monitor's temporary folder on a machine of several users: each user's
// job files go into a folder of that user's own, inside a folder that every
// user's monitor shares. A folder another user could have put in place, or
// could change, is never trusted with a job; a sweep leaves other users'
// files alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "portmon/monitor/monitor_build.h"
#include "portmon/monitor/temp_files.h"
#include "tests/support/temp_sysroot.h"

namespace zk::portmon::test {
namespace {

namespace fs = std::filesystem;

// A host user without an account.
constexpr uid_t kOtherUser = 61003;

struct Folders {
  fs::path shared;  // <temp><prefix>JOBS
  fs::path own;     // its folder of this process's user
  fs::path outside;
};

Folders HostFolders() {
  const fs::path temp = *sysroot::HostPath(sysroot::TempDirectory());
  const fs::path shared = temp / (text::Narrow(kBuild.names.tempFilePrefix) + "JOBS");
  fs::create_directories(temp / "elsewhere");
  return {shared, shared / std::to_string(::geteuid()), temp / "elsewhere"};
}

void Chown(const fs::path& path, uid_t user) { ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path; }

void SharedFolderOf(const Folders& f, uid_t owner) {
  fs::create_directory(f.shared);
  ::chmod(f.shared.c_str(), 01777);
  Chown(f.shared, owner);
}

struct TrustCase {
  const char* name;
  std::function<void(const Folders&)> before;
  bool trusted;
};

class TempFolderTrust : public zk::test::TempSysrootTest, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(TempFolderTrust, OnlyAFolderNoOtherUserControlsTakesTheJobFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand folders to another user";
  const Folders f = HostFolders();
  GetParam().before(f);
  if (HasFatalFailure()) return;
  const auto folder = TempFolder();
  ASSERT_EQ(folder.has_value(), GetParam().trusted);
  TempFiles files;
  EXPECT_EQ(CreateTempFiles(files), GetParam().trusted);
  EXPECT_TRUE(fs::is_empty(f.outside)) << "a job file went through a link";
  if (!GetParam().trusted) return;
  EXPECT_EQ(fs::symlink_status(f.shared).permissions() & fs::perms::mask,
            fs::perms::all | fs::perms::sticky_bit);
  EXPECT_EQ(fs::symlink_status(f.own).permissions() & fs::perms::mask, fs::perms::owner_all);
  EXPECT_EQ(*sysroot::HostPath(files.a.path), f.own / text::Narrow(TempFileName(1, u'A')));
  DeleteTempFiles(files);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, TempFolderTrust,
    ::testing::Values(
        TrustCase{"Fresh", [](const Folders&) {}, true},
        // The administrator's set-up of an earlier version left it private.
        TrustCase{"SharedLeftPrivate",
                  [](const Folders& f) {
                    fs::create_directory(f.shared);
                    fs::permissions(f.shared, fs::perms::owner_all);
                  },
                  true},
        TrustCase{"OwnFolderMadeByAnother",
                  [](const Folders& f) {
                    SharedFolderOf(f, 0);
                    fs::create_directory(f.own);
                    Chown(f.own, kOtherUser);
                  },
                  false},
        TrustCase{"OwnFolderALink",
                  [](const Folders& f) {
                    SharedFolderOf(f, 0);
                    fs::create_directory_symlink(f.outside, f.own);
                    Chown(f.own, kOtherUser);
                  },
                  false},
        // Its owner could rename the user's folder away and put another in.
        TrustCase{"SharedFolderOfAnother", [](const Folders& f) { SharedFolderOf(f, kOtherUser); }, false},
        TrustCase{"SharedFolderALink",
                  [](const Folders& f) {
                    fs::create_directory_symlink(f.outside, f.shared);
                    Chown(f.shared, kOtherUser);
                  },
                  false}),
    [](const auto& row) { return std::string(row.param.name); });

class TempFolderSweep : public zk::test::TempSysrootTest {};

TEST_F(TempFolderSweep, AnotherUsersFilesAreLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand folders to another user";
  ASSERT_TRUE(TempFolder());
  const Folders f = HostFolders();
  const fs::path theirs = f.shared / std::to_string(kOtherUser);
  fs::create_directory(theirs);
  const fs::path file = theirs / text::Narrow(TempFileName(5, u'A'));
  std::ofstream(file) << "their job";
  Chown(theirs, kOtherUser);
  Chown(file, kOtherUser);
  const fs::path mine = f.own / text::Narrow(TempFileName(6, u'A'));
  std::ofstream(mine) << "stale";
  SweepStaleTempFiles();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(mine));
}

}  // namespace
}  // namespace zk::portmon::test
