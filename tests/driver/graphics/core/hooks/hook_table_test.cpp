// The drawing hooks on the recording engine: which routine each hook calls
// and with which stretch mode, colour adjustment and points, by option.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/graphics/core/drawn_area.h"
#include "driver/graphics/core/drv_functions.h"
#include "hooks_fixture.h"
#include "platform/codec/little_endian.h"
#include "platform/gdi/recording_engine.h"

namespace zk::graphics::test {
namespace {

using gdi::recording::EngineCall;
using gdi::recording::Forwarding;
using gdi::recording::Recorded;
using gdi::recording::RecordingEngine;
using gdi::recording::Routine;
using R = gdi::recording::Rect;
using P = gdi::recording::Point;

// The caller's arguments every case draws with.
struct Args {
  // Set by each test to the fixture's surface and to a 100 by 50 source bitmap before the call.
  SURFOBJ* dest = nullptr;
  SURFOBJ* source = nullptr;  // 100 x 50 dots
  POINTL origin{5, 7};
  // A negative coordinate is passed on as given even when the band has moved.
  POINTL negative{-3, 9};
  // 50 by 20 dots; the CopyBits cases clip this against the source's edges.
  RECTL rect{10, 20, 60, 40};
  RECTL rect2{0, 0, 25, 10};
  POINTL point{60, 5};
  // Field for field the same as kCallerCa, so a recorded adjustment equal to kCallerCa shows the
  // caller's was passed on.
  COLORADJUSTMENT ca{24, 0, 0, 20000, 20000, 20000, 0, 10000, 5, 0, 0, 0};
  BRUSHOBJ brush = SolidBrush(0x123456);
};

// The device's colour adjustment in use for colour modes: the model's default.
constexpr gdi::recording::ColorAdjustment kDeviceCa{24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
constexpr gdi::recording::ColorAdjustment kCallerCa{24, 0, 0, 20000, 20000, 20000, 0, 10000, 5, 0, 0, 0};

// Every field is compared exactly, so an empty optional means the recorded call must carry no such
// value at all.
struct Expect {
  Routine routine;
  std::optional<ULONG> mode;
  std::optional<gdi::recording::ColorAdjustment> ca;
  std::optional<P> origin;
  std::optional<R> destRect;
  std::optional<R> sourceRect;
  std::optional<P> sourcePoint;
};

// A hook call, the stretch option and band origin it runs under, and the one engine call it must
// make.
struct HookCase {
  const char* name;
  DWORD stretchOption;  // option word 7
  POINTL band;          // origin of the current band
  std::function<BOOL(Args&)> call;
  Expect expect;
};

// Band origin (2, 3) shows the shift: (5, 7) becomes (3, 4); (-3, 9) stays.
constexpr POINTL kAtOrigin{0, 0};
constexpr POINTL kMoved{2, 3};

// Case order fixes the parameter index. For stretching, the cases show option 1 keeping the
// caller's mode, option 2 giving HALFTONE and option 3 giving COLORONCOLOR, while a null caller
// adjustment is replaced by the device's for StretchBlt and PlgBlt but stays null for
// StretchBltROP; with option 3 the CopyBits source (60, 5) to (110, 25) is cut at x 100, so the
// destination keeps 40 of its 50 dots and ends at 50.
std::vector<HookCase> Cases() {
  using Rt = Routine;
  const P given{5, 7};
  const P shifted{3, 4};
  const P negative{-3, 9};
  const R rect{10, 20, 60, 40};
  const R rect2{0, 0, 25, 10};
  return {
      {"BitBlt", 0, kAtOrigin,
       [](Args& a) { return DrvBitBlt(a.dest, nullptr, nullptr, nullptr, nullptr, &a.rect, nullptr, nullptr, &a.brush, &a.origin, 0xF0F0); },
       {Rt::kBitBlt, {}, {}, given, rect}},
      {"BitBltShifted", 0, kMoved,
       [](Args& a) { return DrvBitBlt(a.dest, nullptr, nullptr, nullptr, nullptr, &a.rect, nullptr, nullptr, &a.brush, &a.origin, 0xF0F0); },
       {Rt::kBitBlt, {}, {}, shifted, rect}},
      {"BitBltNegativeKept", 0, kMoved,
       [](Args& a) { return DrvBitBlt(a.dest, nullptr, nullptr, nullptr, nullptr, &a.rect, nullptr, nullptr, &a.brush, &a.negative, 0xF0F0); },
       {Rt::kBitBlt, {}, {}, negative, rect}},
      {"StretchBltKeepsModeTakesDeviceCa", 0, kMoved,
       [](Args& a) { return DrvStretchBlt(a.dest, a.source, nullptr, nullptr, nullptr, nullptr, &a.origin, &a.rect, &a.rect2, nullptr, BLACKONWHITE); },
       {Rt::kStretchBlt, BLACKONWHITE, kDeviceCa, shifted, rect, rect2}},
      {"StretchBltOption1", 1, kAtOrigin,
       [](Args& a) { return DrvStretchBlt(a.dest, a.source, nullptr, nullptr, nullptr, &a.ca, &a.origin, &a.rect, &a.rect2, nullptr, BLACKONWHITE); },
       {Rt::kStretchBlt, BLACKONWHITE, kCallerCa, given, rect, rect2}},
      {"StretchBltOption2", 2, kAtOrigin,
       [](Args& a) { return DrvStretchBlt(a.dest, a.source, nullptr, nullptr, nullptr, &a.ca, &a.origin, &a.rect, &a.rect2, nullptr, BLACKONWHITE); },
       {Rt::kStretchBlt, HALFTONE, kCallerCa, given, rect, rect2}},
      {"StretchBltOption3", 3, kAtOrigin,
       [](Args& a) { return DrvStretchBlt(a.dest, a.source, nullptr, nullptr, nullptr, nullptr, &a.negative, &a.rect, &a.rect2, nullptr, HALFTONE); },
       {Rt::kStretchBlt, COLORONCOLOR, kDeviceCa, negative, rect, rect2}},
      {"StretchBltROPCallersCaAsGiven", 0, kMoved,
       [](Args& a) { return DrvStretchBltROP(a.dest, a.source, nullptr, nullptr, nullptr, nullptr, &a.origin, &a.rect, &a.rect2, nullptr, WHITEONBLACK, &a.brush, 0xCCCC); },
       {Rt::kStretchBltROP, WHITEONBLACK, std::nullopt, shifted, rect, rect2}},
      {"StretchBltROPOption2", 2, kAtOrigin,
       [](Args& a) { return DrvStretchBltROP(a.dest, a.source, nullptr, nullptr, nullptr, &a.ca, &a.origin, &a.rect, &a.rect2, nullptr, WHITEONBLACK, &a.brush, 0xCCCC); },
       {Rt::kStretchBltROP, HALFTONE, kCallerCa, given, rect, rect2}},
      {"StretchBltROPOption3", 3, kAtOrigin,
       [](Args& a) { return DrvStretchBltROP(a.dest, a.source, nullptr, nullptr, nullptr, nullptr, &a.origin, &a.rect, &a.rect2, nullptr, WHITEONBLACK, &a.brush, 0xCCCC); },
       {Rt::kStretchBltROP, COLORONCOLOR, std::nullopt, given, rect, rect2}},
      {"PlgBltForcesHalftone", 0, kMoved,
       [](Args& a) { return DrvPlgBlt(a.dest, a.source, nullptr, nullptr, nullptr, nullptr, &a.origin, nullptr, &a.rect2, nullptr, COLORONCOLOR); },
       {Rt::kPlgBlt, HALFTONE, kDeviceCa, shifted, {}, rect2}},
      {"PlgBltOption1KeepsMode", 1, kAtOrigin,
       [](Args& a) { return DrvPlgBlt(a.dest, a.source, nullptr, nullptr, nullptr, &a.ca, &a.origin, nullptr, &a.rect2, nullptr, COLORONCOLOR); },
       {Rt::kPlgBlt, COLORONCOLOR, kCallerCa, given, {}, rect2}},
      {"PlgBltOption3Halftones", 3, kAtOrigin,
       [](Args& a) { return DrvPlgBlt(a.dest, a.source, nullptr, nullptr, nullptr, nullptr, &a.origin, nullptr, &a.rect2, nullptr, COLORONCOLOR); },
       {Rt::kPlgBlt, HALFTONE, kDeviceCa, given, {}, rect2}},
      {"CopyBitsUnchanged", 0, kMoved,
       [](Args& a) { return DrvCopyBits(a.dest, a.source, nullptr, nullptr, &a.rect, &a.point); },
       {Rt::kCopyBits, {}, {}, {}, rect, {}, P{60, 5}}},
      {"CopyBitsOption1Unchanged", 1, kAtOrigin,
       [](Args& a) { return DrvCopyBits(a.dest, a.source, nullptr, nullptr, &a.rect, &a.point); },
       {Rt::kCopyBits, {}, {}, {}, rect, {}, P{60, 5}}},
      {"CopyBitsWithoutPointUnchanged", 3, kAtOrigin,
       [](Args& a) { return DrvCopyBits(a.dest, a.source, nullptr, nullptr, &a.rect, nullptr); },
       {Rt::kCopyBits, {}, {}, {}, rect}},
      // The source runs 10 dots past the source's right edge: the destination
      // loses 10 dots on the right and keeps its bottom.
      {"CopyBitsOption3Stretches", 3, kAtOrigin,
       [](Args& a) { return DrvCopyBits(a.dest, a.source, nullptr, nullptr, &a.rect, &a.point); },
       {Rt::kStretchBlt, COLORONCOLOR, kDeviceCa, P{0, 0}, R{10, 20, 50, 40}, R{60, 5, 100, 25}}},
      {"CopyBitsOption2StretchesCutAtTheBottom", 2, kMoved,
       [](Args& a) {
         // Source (0, 40) to (50, 60) meets the 50-dot height at 50, keeping 10 rows, so the
         // destination ends at 20 + 10 = 30; the zero origin shifted by band (2, 3) records as
         // (-2, -3).
         a.point = {0, 40};
         return DrvCopyBits(a.dest, a.source, nullptr, nullptr, &a.rect, &a.point);
       },
       {Rt::kStretchBlt, HALFTONE, kDeviceCa, P{-2, -3}, R{10, 20, 60, 30}, R{0, 40, 50, 50}}},
      {"AlphaBlend", 2, kMoved,
       [](Args& a) { return DrvAlphaBlend(a.dest, a.source, nullptr, nullptr, &a.rect, &a.rect2, nullptr); },
       {Rt::kAlphaBlend, {}, {}, {}, rect, rect2}},
      {"GradientFillDitherOrigin", 0, kMoved,
       [](Args& a) { return DrvGradientFill(a.dest, nullptr, nullptr, nullptr, 0, nullptr, 0, &a.rect, &a.origin, 0); },
       {Rt::kGradientFill, 0, {}, shifted, rect}},
      {"TransparentBlt", 3, kMoved,
       [](Args& a) { return DrvTransparentBlt(a.dest, a.source, nullptr, nullptr, &a.rect, &a.rect2, 0xFFFFFF, 0); },
       {Rt::kTransparentBlt, {}, {}, {}, rect, rect2}},
      {"LineToPointsAsGiven", 0, kMoved,
       [](Args& a) { return DrvLineTo(a.dest, nullptr, &a.brush, 1, 2, 30, 40, &a.rect, kCopyPen); },
       {Rt::kLineTo}},
      {"StrokePath", 0, kMoved,
       [](Args& a) { return DrvStrokePath(a.dest, nullptr, nullptr, nullptr, &a.brush, &a.origin, nullptr, kCopyPen); },
       {Rt::kStrokePath, {}, {}, shifted}},
      {"FillPath", 0, kMoved,
       [](Args& a) { return DrvFillPath(a.dest, nullptr, nullptr, &a.brush, &a.negative, kCopyPen, FP_ALTERNATEMODE); },
       {Rt::kFillPath, {}, {}, negative}},
      {"StrokeAndFillPath", 0, kMoved,
       [](Args& a) {
         return DrvStrokeAndFillPath(a.dest, nullptr, nullptr, nullptr, &a.brush, nullptr, &a.brush, &a.origin, kCopyPen, 0);
       },
       {Rt::kStrokeAndFillPath, {}, {}, shifted}},
      {"Paint", 0, kMoved,
       [](Args& a) { return DrvPaint(a.dest, nullptr, &a.brush, &a.origin, kCopyPen); },
       {Rt::kPaint, {}, {}, shifted}},
  };
}

// Creates a 100 by 50, 24-bit top-down engine bitmap and holds it locked; the destructor unlocks
// before deleting, and the CopyBits clipping numbers depend on this size.
class SourceSurface {
 public:
  SourceSurface() : handle_(EngCreateBitmap({100, 50}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr)) {
    so_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
  }
  ~SourceSurface() {
    EngUnlockSurface(so_);
    EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
  }
  SURFOBJ* get() const { return so_; }

 private:
  HBITMAP handle_;
  SURFOBJ* so_;
};

class HookTable : public SurfaceTest, public ::testing::WithParamInterface<std::size_t> {};

// The option is written into the settings before the device opens and the band origin after;
// exactly one engine call must come out, aimed at the fixture's surface, with each recorded field
// as the case expects.
TEST_P(HookTable, CallsTheEngineRoutineAsTheOptionsSay) {
  const HookCase c = Cases()[GetParam()];
  Open([&](settings::DriverSettingsRecord& r) { r.devmode.options.optionWord7 = c.stretchOption; });
  Pdev().bandOrigin = c.band;
  SourceSurface source;
  Args args;
  args.dest = So();
  args.source = source.get();
  std::vector<EngineCall> calls;
  {
    // Scoped so the calls are copied out and recording stops before any check runs.
    RecordingEngine rec(Forwarding::kRecordOnly);
    EXPECT_TRUE(c.call(args));
    calls = rec.Calls();
  }
  // ASSERT, not EXPECT, because the lines below read calls[0].
  ASSERT_EQ(calls.size(), 1u);
  const EngineCall& call = calls[0];
  EXPECT_EQ(call.routine, c.expect.routine);
  EXPECT_EQ(call.target, Recorded(So()));
  EXPECT_EQ(call.mode, c.expect.mode);
  EXPECT_EQ(call.colorAdjustment, c.expect.ca);
  EXPECT_EQ(call.origin, c.expect.origin);
  EXPECT_EQ(call.destRect, c.expect.destRect);
  EXPECT_EQ(call.sourceRect, c.expect.sourceRect);
  EXPECT_EQ(call.sourcePoint, c.expect.sourcePoint);
  // The caller's objects are not written to.
  EXPECT_EQ(args.origin.x, 5);
  EXPECT_EQ(args.rect.right, 60);
}

// The range follows Cases().size(), so a new case is run here and in BandNotDrawn without another
// edit.
INSTANTIATE_TEST_SUITE_P(Hooks, HookTable, ::testing::Range<std::size_t>(0, Cases().size()),
                         [](const auto& test) { return std::string(Cases()[test.param].name); });

// A band that is not drawn: every hook answers TRUE and draws nothing.
class BandNotDrawn : public SurfaceTest, public ::testing::WithParamInterface<std::size_t> {};

// Each hook, run under the default options, must answer TRUE with no engine call recorded.
TEST_P(BandNotDrawn, ReturnsTrueWithoutDrawing) {
  const HookCase c = Cases()[GetParam()];
  Open();
  // This pair of flags counts as a band not drawn, even though it includes kBandDraw.
  Pdev().band.entry.flags = kBandDraw | kBandExtraPassA;
  SourceSurface source;
  Args args;
  args.dest = So();
  args.source = source.get();
  RecordingEngine rec(Forwarding::kRecordOnly);
  EXPECT_TRUE(c.call(args));
  EXPECT_TRUE(rec.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Hooks, BandNotDrawn, ::testing::Range<std::size_t>(0, Cases().size()),
                         [](const auto& test) { return std::string(Cases()[test.param].name); });

TEST_F(SurfaceTest, TextInABandNotDrawnIsNeitherDrawnNorRecorded) {
  Open();
  // Flags of 0 likewise skip the band, and text is neither drawn nor recorded.
  Pdev().band.entry.flags = 0;
  TestText text(u"ABC", {10, 40});
  BRUSHOBJ black = SolidBrush(0);
  RecordingEngine rec(Forwarding::kRecordOnly);
  EXPECT_TRUE(DrvTextOut(So(), text.str.get(), text.font.get(), nullptr, nullptr, nullptr, &black, nullptr, nullptr, kCopyPen));
  EXPECT_TRUE(rec.Calls().empty());
}

// --- Drawn-area tracking ----------------------------------------------------------

TEST_F(SurfaceTest, RectangleTrackingMergesTouchingAreasAndKeepsOthersApart) {
  // Option word 3 set to 2 selects the rectangle tracker list, which must exist once the device is
  // open.
  Open([](settings::DriverSettingsRecord& r) { r.devmode.options.optionWord3 = 2; });
  ASSERT_FALSE(Pdev().trackerRects.empty());
  RecordingEngine rec(Forwarding::kRecordOnly);
  BRUSHOBJ black = SolidBrush(0);
  BRUSHOBJ red = SolidBrush(0x0000FF);
  // a and b share the edge x 20 and overlap in y, so they merge into (10, 10, 30, 25) even though
  // their colours differ; far touches neither and gets its own entry.
  RECTL a{10, 10, 20, 20}, b{20, 15, 30, 25}, far{100, 100, 110, 105};
  EXPECT_TRUE(DrvBitBlt(So(), nullptr, nullptr, nullptr, nullptr, &a, nullptr, nullptr, &black, nullptr, 0xF0F0));
  EXPECT_TRUE(DrvBitBlt(So(), nullptr, nullptr, nullptr, nullptr, &b, nullptr, nullptr, &red, nullptr, 0xF0F0));
  EXPECT_TRUE(DrvBitBlt(So(), nullptr, nullptr, nullptr, nullptr, &far, nullptr, nullptr, &black, nullptr, 0xF0F0));
  // Reads the five little-endian LONG fields of one raw tracker entry at their named offsets.
  const auto entry = [&](std::size_t i) {
    const auto& e = Pdev().trackerRects[i];
    return std::vector<LONG>{le::Load<LONG>(e, kRectLeft), le::Load<LONG>(e, kRectTop), le::Load<LONG>(e, kRectRight),
                             le::Load<LONG>(e, kRectBottom), le::Load<LONG>(e, kRectKinds)};
  };
  EXPECT_EQ(entry(0), (std::vector<LONG>{10, 10, 30, 25, 0x201}));
  EXPECT_EQ(entry(1), (std::vector<LONG>{100, 100, 110, 105, 0x201}));
  // Entries past those in use stay zeroed.
  EXPECT_EQ(entry(2), (std::vector<LONG>{0, 0, 0, 0, 0}));
  // A page end clears them.
  ClearTrackerLists(Pdev());
  EXPECT_EQ(entry(0), (std::vector<LONG>{0, 0, 0, 0, 0}));
}

// The card's default is landscape: one entry per column of the band.
TEST_F(SurfaceTest, LineTrackingNotesExtentsPerColumnWithinTheBand) {
  // Option word 3 set to 1 selects line tracking; outside portrait band order there is one row
  // entry per column of the band.
  Open([](settings::DriverSettingsRecord& r) { r.devmode.options.optionWord3 = 1; });
  ASSERT_NE(Pdev().bandParameters.bandOrder, kBandOrderPortrait);
  ASSERT_EQ(Pdev().trackerRows.size(), static_cast<std::size_t>(Pdev().band.width));
  RecordingEngine rec(Forwarding::kRecordOnly);
  BRUSHOBJ grey = SolidBrush(0x808080);
  // The line runs from x 5 past the band's right edge, so column 5 and the last column both record
  // the same extent, first 0 and end 4, from y values running from -10 to 3, while column 4, left
  // of the start, stays empty.
  EXPECT_TRUE(DrvLineTo(So(), nullptr, &grey, 5, -10, 2000, 3, nullptr, kCopyPen));
  const auto row = [&](std::size_t y) {
    const auto& e = Pdev().trackerRows[y];
    return std::vector<LONG>{le::Load<LONG>(e, kRowFirst), le::Load<LONG>(e, kRowEnd), le::Load<LONG>(e, kRowKinds),
                             le::Load<LONG>(e, kRowHits)};
  };
  EXPECT_EQ(row(5), (std::vector<LONG>{0, 4, 0x200, 1}));
  EXPECT_EQ(row(static_cast<std::size_t>(Pdev().band.width) - 1), (std::vector<LONG>{0, 4, 0x200, 1}));
  EXPECT_EQ(row(4), (std::vector<LONG>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace zk::graphics::test
