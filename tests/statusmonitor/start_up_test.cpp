// What the program decides before its window: the command-line table, the
// rights warnings, the single-instance lock, the popup menu's placement by
// the taskbar's edge and the poll timer's tick count.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "statusmonitor/poll_ticker.h"
#include "statusmonitor/popup_placement.h"
#include "statusmonitor/start_up.h"
#include "tests/support/temp_sysroot.h"

namespace zk::statmon {
namespace {

// Only the whole line "-s" or "-i", in either case, picks a mode; a leading or trailing space, an
// extra word, two switches, a slash or no dash leaves the mode normal.
TEST(StartModeTest, OnlyASwitchAloneInAnyCaseCounts) {
  struct Case {
    std::u16string_view line;
    StartMode mode;
  };
  const Case cases[] = {
      {u"-s", StartMode::kHidden},          {u"-S", StartMode::kHidden},
      {u"-i", StartMode::kPrinterSelection}, {u"-I", StartMode::kPrinterSelection},
      {u"", StartMode::kNormal},            {u"-s -i", StartMode::kNormal},
      {u"-s x", StartMode::kNormal},        {u" -s", StartMode::kNormal},
      {u"-s ", StartMode::kNormal},         {u"/s", StartMode::kNormal},
      {u"-x", StartMode::kNormal},          {u"s", StartMode::kNormal},
  };
  for (const Case& c : cases) {
    // Each UTF-16 unit is narrowed to a char for the failure message, which is readable only
    // because every case is ASCII.
    EXPECT_EQ(StartModeOf(c.line), c.mode) << std::string(c.line.begin(), c.line.end());
  }
}

TEST(RightsTest, TheStoredTextGrantsItsHexDigits) {
  // Each hex digit sets the right at its index, so "0", "1", "4", "7" and "c" (12) set indices 0,
  // 1, 4, 7 and 12 in the 13 entries below.
  const RightsTable rights = RightsFromText("014c7Zf");
  const RightsTable expected{1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(rights, expected);  // "Z" grants nothing, "f" (15) is ignored
  EXPECT_EQ(RightsFromText(""), RightsTable{});
  // The text is read only up to the embedded NUL: "1" is granted, while the NUL and the "2" after
  // it grant nothing.
  EXPECT_EQ(RightsFromText(std::string("1\0" "2", 3)), (RightsTable{0, 1}));
}

// A non-administrator with no rights gets the "none" text, one with rights 1 or 11 but not 12 gets
// the "restricted" text, and one with right 12 gets no warning; an administrator gets none
// whatever the table holds.
TEST(RightsTest, AUserWithoutAdministratorRightsIsWarnedByWhatIsGranted) {
  const std::u16string_view restricted = u"プリンタ設定情報を更新する権限が制限されています。よろしいですか？";
  const std::u16string_view none = u"プリンタ設定情報を更新する権限はありません。　表示のみになりますがよろしいですか？";
  EXPECT_EQ(RightsWarning(false, RightsTable{}), none);
  EXPECT_EQ(RightsWarning(false, RightsFromText("1")), restricted);
  EXPECT_EQ(RightsWarning(false, RightsFromText("B")), restricted);
  EXPECT_EQ(RightsWarning(false, RightsFromText("C")), std::nullopt);
  EXPECT_EQ(RightsWarning(true, RightsTable{}), std::nullopt);
}

// Lock tests run under a temporary sysroot, so each test starts from an empty folder of its own.
class InstanceLockTest : public test::TempSysrootTest {};

// The lock's name holds the effective user id, so different users never share a name; a suffix
// such as "-1" gives the next name tried when one is squatted.
std::filesystem::path LockName(const std::filesystem::path& folder, const std::string& suffix = "") {
  return folder / ("ZK710StatusMonitor." + std::to_string(::geteuid()) + suffix + ".lock");
}

TEST_F(InstanceLockTest, OneHolderAtATimeAndTheLockIsFreeAgainOnceClosed) {
  const std::filesystem::path folder = sysroot_.Path() / "run";
  auto first = TakeInstanceLock(folder);
  ASSERT_EQ(first.outcome, InstanceLock::Outcome::kHeld);
  EXPECT_EQ(first.name, LockName(folder));
  EXPECT_EQ(TakeInstanceLock(folder).outcome, InstanceLock::Outcome::kRunning);
  // Closing the descriptor releases the lock, so the next take holds it again.
  first.fd.Reset();
  EXPECT_EQ(TakeInstanceLock(folder).outcome, InstanceLock::Outcome::kHeld);
}

// A name another user made first (a link, a file of theirs) is passed over
// for the user's next name, where every instance of the user meets.
enum class Squat { kLink, kOthersFile, kFolder };

class SquattedInstanceLock : public InstanceLockTest, public ::testing::WithParamInterface<Squat> {};

TEST_P(SquattedInstanceLock, IsPassedOverAndTheUsersInstancesStillMeet) {
  // Giving a file to another user with chown needs root, so this case is skipped for other users.
  if (GetParam() == Squat::kOthersFile && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  const std::filesystem::path folder = sysroot_.Path() / "run";
  std::filesystem::create_directories(folder);
  const std::filesystem::path elsewhere = sysroot_.Path() / "elsewhere";
  const std::filesystem::path squatted = LockName(folder);
  switch (GetParam()) {
    // The link points at a path that does not exist, so the check at the end shows the lock never
    // followed it and created that path.
    case Squat::kLink: std::filesystem::create_symlink(elsewhere, squatted); break;
    case Squat::kOthersFile:
      std::ofstream(squatted).put('x');
      ASSERT_EQ(::chown(squatted.c_str(), 64031, 64031), 0);
      break;
    case Squat::kFolder: std::filesystem::create_directory(squatted); break;
  }
  auto first = TakeInstanceLock(folder);
  ASSERT_EQ(first.outcome, InstanceLock::Outcome::kHeld);
  // The squatted name is passed over for the "-1" name, and a second take meets the first there
  // and reports the instance as running.
  EXPECT_EQ(first.name, LockName(folder, "-1"));
  EXPECT_EQ(TakeInstanceLock(folder).outcome, InstanceLock::Outcome::kRunning);
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

INSTANTIATE_TEST_SUITE_P(Squats, SquattedInstanceLock,
                         ::testing::Values(Squat::kLink, Squat::kOthersFile, Squat::kFolder));

// When the first name and "-1" to "-15" are all links, the take gives up with kFailed rather than
// reporting another instance as running.
TEST_F(InstanceLockTest, EveryNameSquattedIsAFailureNotAnotherInstance) {
  const std::filesystem::path folder = sysroot_.Path() / "run";
  std::filesystem::create_directories(folder);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::create_symlink(sysroot_.Path() / "elsewhere",
                                    LockName(folder, attempt == 0 ? "" : "-" + std::to_string(attempt)));
  }
  EXPECT_EQ(TakeInstanceLock(folder).outcome, InstanceLock::Outcome::kFailed);
}

TEST(PollTickerTest, EveryTenthTickPollsUnlessAWaitRuns) {
  PollTicker ticker;
  int polls = 0;
  // Over 30 ticks without a wait the ticker polls at ticks 10, 20 and 30.
  for (int tick = 1; tick <= 30; ++tick) {
    const bool polled = ticker.Tick(false);
    EXPECT_EQ(polled, tick % 10 == 0) << tick;
    polls += polled ? 1 : 0;
  }
  EXPECT_EQ(polls, 3);
  // A wait at the tenth tick skips that poll, and the count starts again.
  for (int tick = 1; tick <= 9; ++tick) EXPECT_FALSE(ticker.Tick(false));
  EXPECT_FALSE(ticker.Tick(true));
  for (int tick = 1; tick <= 9; ++tick) EXPECT_FALSE(ticker.Tick(false));
  EXPECT_TRUE(ticker.Tick(false));
}

// On a 1920 × 1080 screen the menu's anchor point and alignment follow the taskbar's edge, and the
// rectangle to keep clear is the given area in each case.
TEST(PopupPlacementTest, TheMenuOpensAwayFromTheTaskbarsEdge) {
  const ScreenSize screen{1920, 1080};
  struct Case {
    const char* where;
    RECT taskbar;
    RECT area;
    PopupPlacement expected;
  };
  // Right-aligned from the right edge at the bottom, right and top, left-aligned from x 0 on the
  // left; the y is 1080 except for a taskbar at the top, where it is 0.
  const Case cases[] = {
      {"bottom", {0, 1040, 1920, 1080}, {1760, 1040, 1920, 1080},
       {1920, 1080, TPM_VERTICAL | TPM_RIGHTALIGN, {1760, 1040, 1920, 1080}}},
      {"right", {1860, 0, 1920, 1080}, {1860, 900, 1920, 1080},
       {1920, 1080, TPM_VERTICAL | TPM_RIGHTALIGN, {1860, 900, 1920, 1080}}},
      {"left", {0, 0, 60, 1080}, {0, 900, 60, 1080}, {0, 1080, TPM_VERTICAL, {0, 900, 60, 1080}}},
      {"top", {0, 0, 1920, 40}, {1760, 0, 1920, 40},
       {1920, 0, TPM_VERTICAL | TPM_RIGHTALIGN, {1760, 0, 1920, 40}}},
  };
  for (const Case& c : cases) {
    // Each failure is labelled with its taskbar edge, since all four cases run in one loop.
    SCOPED_TRACE(c.where);
    const PopupPlacement got = PlacePopup(c.taskbar, c.area, screen);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.flags, c.expected.flags);
    EXPECT_EQ(got.exclude.left, c.expected.exclude.left);
    EXPECT_EQ(got.exclude.top, c.expected.exclude.top);
    EXPECT_EQ(got.exclude.right, c.expected.exclude.right);
    EXPECT_EQ(got.exclude.bottom, c.expected.exclude.bottom);
  }
}

}  // namespace
}  // namespace zk::statmon
