// Files every local user of the sysroot shares (a lock, a counter) in a
// folder open to all and sticky: a missing one is made for all, another
// user's is opened as it is without being asked to be made again (a kernel
// protecting sticky folders refuses that), and a link or a FIFO in its
// place is never taken.
#include "platform/posix/shared_files.h"

#include "tests/support/temp_sysroot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace zk::posix {
namespace {

namespace fs = std::filesystem;

// A host user without an account.
constexpr uid_t kOtherUser = 61003;

struct OpenCase {
  const char* name;
  std::function<void(const fs::path& file, const fs::path& outside)> before;
  bool opened;
};

class SharedFileOpen : public zk::test::TempSysrootTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(SharedFileOpen, TakesOnlyARegularFileAndKeepsWhatItHolds) {
  const OpenCase& c = GetParam();
  if (::geteuid() != 0 && std::string(c.name) == "another user's") GTEST_SKIP() << "needs root to chown";
  const fs::path folder = sysroot_.Path() / "shared";
  ASSERT_TRUE(MakeSharedFolder(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::mask, fs::perms::all | fs::perms::sticky_bit);
  const fs::path file = folder / "next-id";
  const fs::path outside = sysroot_.Path() / "outside";
  std::ofstream(outside) << "kept";
  c.before(file, outside);
  std::error_code error;
  const auto sizeBefore = fs::file_size(file, error);
  const mode_t mask = ::umask(022);
  const UniqueFd fd = OpenSharedFile(file);
  ::umask(mask);
  EXPECT_EQ(static_cast<bool>(fd), c.opened);
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
  if (!fd) return;
  struct stat info {};
  ASSERT_EQ(::fstat(fd.Get(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // Writable by all, whoever made it; its blocking reads wait as usual.
  EXPECT_EQ(info.st_mode & 0777, kSharedFileMode);
  EXPECT_EQ(::fcntl(fd.Get(), F_GETFL) & O_NONBLOCK, 0);
  // Opened as it is: what another user's holds is kept.
  if (sizeBefore != static_cast<std::uintmax_t>(-1)) {
    EXPECT_EQ(info.st_size, static_cast<off_t>(sizeBefore));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, SharedFileOpen,
    ::testing::Values(
        OpenCase{"missing", [](const fs::path&, const fs::path&) {}, true},
        OpenCase{"another user's",
                 [](const fs::path& file, const fs::path&) {
                   std::ofstream(file) << "7";
                   ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
                   ASSERT_EQ(::chmod(file.c_str(), kSharedFileMode), 0);
                 },
                 true},
        OpenCase{"a link",
                 [](const fs::path& file, const fs::path& outside) { fs::create_symlink(outside, file); }, false},
        OpenCase{"a dangling link",
                 [](const fs::path& file, const fs::path& outside) {
                   fs::create_symlink(outside.parent_path() / "nothing", file);
                 },
                 false},
        OpenCase{"a FIFO", [](const fs::path& file, const fs::path&) { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); },
                 false}),
    [](const ::testing::TestParamInfo<OpenCase>& param) {
      std::string name = param.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace zk::posix
