// Whether the print processor fails what the job leaves to it.
#include <gtest/gtest.h>

#include <memory>

#include "driver/graphics/core/print_processor.h"
#include "driver/settings/defaults.h"
#include "driver/settings/model_tables.h"

namespace zk::graphics {
namespace {

// Set in dmFields by the booklet rows that also give a duplex value; BookletWithoutDuplex leaves
// fields at 0 and is expected to fail.
constexpr DWORD kDmDuplex = 0x1000;
constexpr DWORD kByDriver = 0;     // selector 0: the driver's own copies, no N-up or page order
constexpr DWORD kByProcessor = 1;  // selector 1: left to the print processor

// One row of the decision table, written as a positional brace list, so its values must follow
// this field order: name, selector, nupValue, dmNup, pageOrder, fields, duplex, copies, caps,
// fails.
struct Case {
  const char* name;
  DWORD selector;
  DWORD nupValue = 0;
  DWORD dmNup = settings::DMNUP_SYSTEM;
  // The booklet rows set the third entry and the reverse rows the second; the array goes into the
  // job options unchanged.
  std::array<DWORD, 3> pageOrder{};
  DWORD fields = 0;
  SHORT duplex = 0;
  DWORD copies = 1;
  settings::ProcCapsInfo caps{};
  bool fails = false;
};

// Builds the processor's offer: N-up values in the order given and counted in nupCount, the page
// order flags, and copies as the most it can make. booklet follows bit 2 of the flags, so
// Caps({1}, 2, 999) offers booklet and Caps({1}, 1, 999) does not.
settings::ProcCapsInfo Caps(std::initializer_list<DWORD> nups, DWORD pageOrderFlags, DWORD copies) {
  settings::ProcCapsInfo caps;
  for (DWORD n : nups) caps.nupValues[caps.nupCount++] = n;
  caps.pageOrderFlags = pageOrderFlags;
  caps.booklet = (pageOrderFlags & 2) ? 1 : 0;
  caps.copies = copies;
  return caps;
}

class ProcessorDecision : public ::testing::TestWithParam<Case> {};

TEST_P(ProcessorDecision, Holds) {
  const Case& c = GetParam();
  auto record = std::make_unique<settings::DriverSettingsRecord>();
  settings::BuildDefaultSettings(*record, std::nullopt);
  // Every selector gets the same value, so a row hands all features either to the driver or to the
  // processor.
  record->privateData.featureSelectors = {c.selector, c.selector, c.selector, c.selector};
  auto& o = record->devmode.options;
  o.nupValue = c.nupValue;
  o.pageOrder = c.pageOrder;
  o.copies = c.copies;
  record->devmode.pub.dmNup = c.dmNup;
  record->devmode.pub.dmFields = c.fields;
  record->devmode.pub.dmDuplex = c.duplex;
  EXPECT_EQ(ProcessorFailsJob(*record, c.caps), c.fails);
}

// Rows come in pairs that differ in one value: 4-up against an offer of 1 and 2 fails unless dmNup
// is DMNUP_ONEUP, and 10 copies fail against a limit of 9 while 9 pass. The last row offers
// nothing and still passes, because selector 0 leaves everything to the driver.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessorDecision,
    ::testing::Values(
        Case{"NupNotOffered", kByProcessor, 4, settings::DMNUP_SYSTEM, {}, 0, 0, 1, Caps({1, 2}, 0, 999), true},
        Case{"NupOneUpAsked", kByProcessor, 4, settings::DMNUP_ONEUP, {}, 0, 0, 1, Caps({1, 2}, 0, 999), false},
        Case{"NupOffered", kByProcessor, 2, settings::DMNUP_SYSTEM, {}, 0, 0, 1, Caps({1, 2}, 0, 999), false},
        Case{"BookletWithoutDuplex", kByProcessor, 0, 1, {0, 0, 1}, 0, 0, 1, Caps({1}, 2, 999), true},
        Case{"BookletSimplex", kByProcessor, 0, 1, {0, 0, 1}, kDmDuplex, settings::DMDUP_SIMPLEX, 1,
             Caps({1}, 2, 999), true},
        Case{"BookletNotOffered", kByProcessor, 0, 1, {0, 0, 1}, kDmDuplex, 2, 1, Caps({1}, 1, 999), true},
        Case{"BookletOffered", kByProcessor, 0, 1, {0, 0, 1}, kDmDuplex, 2, 1, Caps({1}, 2, 999), false},
        Case{"ReverseNotOffered", kByProcessor, 0, 1, {0, 1, 0}, 0, 0, 1, Caps({1}, 2, 999), true},
        Case{"ReverseOffered", kByProcessor, 0, 1, {0, 1, 0}, 0, 0, 1, Caps({1}, 1, 999), false},
        Case{"TooManyCopies", kByProcessor, 0, 1, {}, 0, 0, 10, Caps({1}, 0, 9), true},
        Case{"CopiesWithinReach", kByProcessor, 0, 1, {}, 0, 0, 9, Caps({1}, 0, 9), false},
        // What the driver does itself is not the processor's to fail.
        Case{"DriverMakesTheCopies", kByDriver, 4, settings::DMNUP_SYSTEM, {0, 1, 1}, 0, 0, 10, Caps({}, 0, 0),
             false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zk::graphics
