// The monitor's temporary folder on a machine of several users: each user's
// job files go into a folder of that user's own, inside a folder that every
// user's monitor shares. A folder another user could have put in place, or
// could change, is never trusted with a job: a name another user took is
// passed over for a fresh folder of the user's own; a sweep leaves other
// users' files alone.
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
  bool fresh = false;  // in a folder of a new name, the user's own taken
};

// Whether `folder` is one of a new name of this user's own: <uid>.<digits>.
bool FreshFolderOfThisUser(const Folders& f, const fs::path& folder) {
  const std::string name = folder.filename().string();
  const std::string user = std::to_string(::geteuid()) + ".";
  struct stat info {};
  return folder.parent_path() == f.shared && name.starts_with(user) && name.size() > user.size() &&
         name.find_first_not_of("0123456789", user.size()) == std::string::npos &&
         ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == 0700;
}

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
  const fs::path a = *sysroot::HostPath(files.a.path);
  EXPECT_EQ(a.filename(), text::Narrow(TempFileName(1, u'A')));
  if (GetParam().fresh) {
    EXPECT_TRUE(FreshFolderOfThisUser(f, a.parent_path())) << a;
    // The next job finds the same folder again.
    EXPECT_EQ(TempFolder(), folder);
    EXPECT_TRUE(fs::is_empty(f.own));
  } else {
    EXPECT_EQ(fs::symlink_status(f.own).permissions() & fs::perms::mask, fs::perms::owner_all);
    EXPECT_EQ(a.parent_path(), f.own);
  }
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
                  true, true},
        TrustCase{"OwnFolderALink",
                  [](const Folders& f) {
                    SharedFolderOf(f, 0);
                    fs::create_directory_symlink(f.outside, f.own);
                    Chown(f.own, kOtherUser);
                  },
                  true, true},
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

// The user's own folder of a new name is swept too; the folder another user
// made at the user's name is not looked into.
TEST_F(TempFolderSweep, TheUsersFreshFolderIsSweptAndTheTakenOneLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand folders to another user";
  const Folders f = HostFolders();
  SharedFolderOf(f, 0);
  fs::create_directory(f.own);
  const fs::path planted = f.own / text::Narrow(TempFileName(7, u'A'));
  std::ofstream(planted) << "their file";
  Chown(planted, kOtherUser);
  Chown(f.own, kOtherUser);
  const auto folder = TempFolder();
  ASSERT_TRUE(folder);
  const fs::path fresh = *sysroot::HostPath(*folder);
  const fs::path stale = fresh / text::Narrow(TempFileName(8, u'B'));
  std::ofstream(stale) << "stale";
  SweepStaleTempFiles();
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(planted));
}

}  // namespace
}  // namespace zk::portmon::test
