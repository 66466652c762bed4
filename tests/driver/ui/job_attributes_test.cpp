// The job attributes from a working record and the print processor's
// capabilities: N-up, page order, and what decides that nothing is filled.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/settings/windows_version.h"
#include "driver/ui/job_attributes.h"
#include "tests/driver/settings/settings_test_support.h"

namespace zk::ui {
namespace {

using namespace zk::settings;

// Checks FillJobAttributes, which fills an ATTRIBUTE_INFO_4 block from a working record, the job's
// public devmode, and the print processor's capabilities fetched through a callback. Fill builds
// each case from a JobSetup, presets every byte of the block to 0xAB and returns the result with
// the block; Caps builds a ProcCapsInfo. A field still reading kUntouched was never written.
constexpr DWORD kUntouched = 0xABABABAB;

struct JobSetup {
  DWORD nupSelector = 1;  // 1: by the print processor, 0: not offered
  DWORD pageOrderSelector = 1;
  DWORD copiesSelector = 1;  // 0: by the driver
  DWORD nupValue = 0;
  // Three order words. In these cases the first governs the N-up border, the second holds the
  // order, and a nonzero third asks for a booklet.
  std::array<DWORD, 3> pageOrder{};
  DWORD jobNup = DMNUP_SYSTEM;
  bool duplex = false;
  // An empty capability set by default; std::nullopt makes the callback report no capabilities.
  std::optional<ProcCapsInfo> caps = ProcCapsInfo{};
  int versionCode = kVersionCodeVista;
};

struct Filled {
  bool result;
  ATTRIBUTE_INFO_4 block;
};

Filled Fill(const JobSetup& s) {
  auto record = settings::test::DefaultRecord();
  // Selectors go in the order N-up, page order, a third fixed at 1, then copies.
  record->privateData.featureSelectors = {s.nupSelector, s.pageOrderSelector, 1, s.copiesSelector};
  record->devmode.options.nupValue = s.nupValue;
  record->devmode.options.pageOrder = s.pageOrder;
  if (s.duplex) {
    record->devmode.pub.dmFields |= DM_DUPLEX;
    record->devmode.pub.dmDuplex = 2;
  }
  std::vector<std::uint8_t> devmode(kPublicDevmodeSize);
  // The job's own N-up word sits in a separate devmode of public size, at dm::kNup.
  settings::test::PutU32(devmode, dm::kNup, s.jobNup);
  JobDevmode job(std::span<std::uint8_t>(devmode), record->devmode.pub);
  Filled f{};
  // Every byte starts at 0xAB, so any DWORD left unwritten reads kUntouched.
  std::memset(&f.block, 0xAB, sizeof(f.block));
  f.result = FillJobAttributes(f.block, *record, job, [&] { return s.caps; }, s.versionCode);
  return f;
}

ProcCapsInfo Caps(std::initializer_list<DWORD> nup, DWORD pageOrderFlags = 0) {
  ProcCapsInfo caps;
  for (const DWORD n : nup) caps.nupValues[caps.nupCount++] = n;
  caps.pageOrderFlags = pageOrderFlags;
  // Booklet support is derived from the page-order flags rather than set on its own.
  caps.booklet = (pageOrderFlags & kBookletPageOrderBit) ? 1 : 0;
  caps.copies = 1;
  return caps;
}

TEST(JobAttributesTest, PagesPerSide) {
  struct Case {
    const char* what;
    JobSetup setup;
    DWORD jobPages;
    DWORD driverPages;
    DWORD border;
  };
  // The job gets the record's pages per side only when the processor lists that value and the job
  // devmode leaves N-up to the system; the driver side stays 1. The border flag is 0 only when the
  // first order word is nonzero, so 2-up with word 1 gives 0 and with word 0 gives 1. A one-up
  // job, an unlisted 3, no value, or selector 0 each give 1.
  const Case cases[] = {
      {"offered 2-up, first order word set", {.nupValue = 2, .pageOrder = {1, 0, 0}, .caps = Caps({1, 2, 4})}, 2, 1, 0},
      {"offered 2-up, first order word 0", {.nupValue = 2, .caps = Caps({1, 2, 4})}, 2, 1, 1},
      {"the job asks one-up", {.nupValue = 2, .jobNup = DMNUP_ONEUP, .caps = Caps({1, 2})}, 1, 1, 1},
      {"not among the processor's", {.nupValue = 3, .pageOrder = {1, 0, 0}, .caps = Caps({1, 2, 4})}, 1, 1, 1},
      {"no N-up value", {.nupValue = 0, .caps = Caps({1, 2})}, 1, 1, 1},
      {"not offered", {.nupSelector = 0, .nupValue = 2, .caps = Caps({2})}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Filled f = Fill(c.setup);
    ASSERT_TRUE(f.result);
    EXPECT_EQ(f.block.dwJobNumberOfPagesPerSide, c.jobPages);
    EXPECT_EQ(f.block.dwDrvNumberOfPagesPerSide, c.driverPages);
    EXPECT_EQ(f.block.dwNupBorderFlags, c.border);
  }
}

TEST(JobAttributesTest, PageOrder) {
  struct Case {
    const char* what;
    JobSetup setup;
    DWORD jobOrder;
  };
  // Order 1 passes only when the processor's flags include 1, and 3 passes through with flags 0. A
  // booklet needs duplex and processor flags 2, giving 2, and gives 0 otherwise. Selector 0 gives
  // 0, and the driver order is 0 in every case.
  const Case cases[] = {
      {"reverse, processor can", {.pageOrder = {0, 1, 0}, .caps = Caps({}, 1)}, 1},
      {"reverse, processor cannot", {.pageOrder = {0, 1, 0}, .caps = Caps({}, 2)}, 0},
      {"another order word as given", {.pageOrder = {0, 3, 0}, .caps = Caps({})}, 3},
      {"booklet with duplex", {.pageOrder = {0, 1, 1}, .duplex = true, .caps = Caps({}, 2)}, 2},
      {"booklet without duplex", {.pageOrder = {0, 1, 1}, .caps = Caps({}, 2)}, 0},
      {"booklet the processor lacks", {.pageOrder = {0, 1, 1}, .duplex = true, .caps = Caps({}, 1)}, 0},
      {"not offered", {.pageOrderSelector = 0, .pageOrder = {0, 3, 0}, .caps = Caps({})}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Filled f = Fill(c.setup);
    ASSERT_TRUE(f.result);
    EXPECT_EQ(f.block.dwJobPageOrderFlags, c.jobOrder);
    EXPECT_EQ(f.block.dwDrvPageOrderFlags, 0u);
  }
}

TEST(JobAttributesTest, NothingIsFilledWithoutTheProcessor) {
  // With all three selectors 0, or with no capabilities, the call answers false and writes
  // nothing, not even copies.
  const Filled none = Fill({.nupSelector = 0, .pageOrderSelector = 0, .copiesSelector = 0});
  EXPECT_FALSE(none.result);
  EXPECT_EQ(none.block.dwJobNumberOfCopies, kUntouched);
  const Filled noCaps = Fill({.caps = std::nullopt});
  EXPECT_FALSE(noCaps.result);
  EXPECT_EQ(noCaps.block.dwJobNumberOfPagesPerSide, kUntouched);
}

TEST(JobAttributesTest, TheLevelFourValuesAreSetFromVistaOn) {
  // Before Vista the level-four fields stay untouched. From Vista on they take the values below,
  // including duplex flags 2 with no duplex set.
  const Filled xp = Fill({.versionCode = kVersionCodeWindowsXp});
  ASSERT_TRUE(xp.result);
  EXPECT_EQ(xp.block.dwDuplexFlags, kUntouched);
  EXPECT_EQ(xp.block.dwScalingPercentX, kUntouched);
  const Filled vista = Fill({});
  EXPECT_EQ(vista.block.dwNupDirection, 1u);
  EXPECT_EQ(vista.block.dwBookletFlags, 0u);
  EXPECT_EQ(vista.block.dwDuplexFlags, 2u);
  EXPECT_EQ(vista.block.dwScalingPercentX, 100u);
  EXPECT_EQ(vista.block.dwScalingPercentY, 100u);
}

}  // namespace
}  // namespace zk::ui
