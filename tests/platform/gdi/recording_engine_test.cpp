/*
 * Checks that a live RecordingEngine turns each Eng* drawing call into one EngineCall that holds
 * its arguments as plain values, then either hands the call on to the services table it replaced
 * or, with Forwarding::kRecordOnly, only records it and returns TRUE. The recorder's scope is the
 * window of interception: building it installs its own table, and destroying it puts the previous
 * table back. The tests cover every routine against a record spelled out in full, drawing against
 * record-only, the replaced table's result and its restoration, refusal of a second live recorder,
 * calls from several threads, and the printed form of a record.
 */
#include "platform/gdi/recording_engine.h"

#include "platform/gdi/path_object.h"
#include "platform/gdi/rop.h"
#include "tests/platform/gdi/test_surface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

namespace zk::gdi::recording {
namespace {

using test::Solid;
using test::TestSurface;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::Optional;

// Pairs a lambda that makes one Eng* call on this test's surfaces and objects with the single
// record the recorder must hold afterwards.
struct RoutineCase {
  std::function<BOOL()> call;
  EngineCall expected;
};

// Every drawing routine with arguments unlike any default (negative points
// among them), against the record spelled out field by field.
TEST(RecordingEngineTest, LogsEachRoutineWithItsArguments) {
  // dst and src are made without a format, yet d and s expect BMF_24BPP, so a TestSurface defaults
  // to 24 bits per pixel; each Surface value is handle, width, height and format.
  TestSurface dst(16, 8);
  TestSurface src(5, 4);
  TestSurface msk(5, 4, BMF_1BPP);
  const Surface d{dst.hsurf(), 16, 8, BMF_24BPP};
  const Surface s{src.hsurf(), 5, 4, BMF_24BPP};
  const Surface m{msk.hsurf(), 5, 4, BMF_1BPP};

  // Of this clip, only the complexity DC_COMPLEX and the bounds {-2, 1, 12, 7} reach the record
  // (see recordedClip); the id 9 and the FC_RECT4 and TC_RECTANGLES fields do not.
  CLIPOBJ clip{9, {-2, 1, 12, 7}, DC_COMPLEX, FC_RECT4, TC_RECTANGLES, 0};
  ULONG table[] = {2, 0, 1};
  XLATEOBJ xlate{4, XO_TABLE, PAL_INDEXED, PAL_RGB, 3, table};
  COLORADJUSTMENT ca{24, 1, 2, 11000, 12000, 13000, 100, 9900, -20, 30, -40, 50};
  BRUSHOBJ brush = Solid(0x123456);
  BRUSHOBJ fill = Solid(0x654321);
  RECTL rDst{-4, -2, 6, 5};
  RECTL rSrc{-1, 0, -3, -4};
  POINTL pSrc{-2, -3};
  POINTL pMask{1, -1};
  POINTL org{-7, -9};
  POINTFIX corners[3] = {{-16, 8}, {40, -24}, {0, 64}};
  PathObject path;
  path.MoveTo({LongToFix(-1), LongToFix(2)});
  path.LineTo({LongToFix(5), LongToFix(-3)});
  XformObject xform(XFORML{2, 0.5f, 0, 2, -1, 3});
  // The line is LA_GEOMETRIC, so its width and style entries are floats held in FLOAT_LONG.
  FLOAT_LONG style[2] = {{.e = 1.5f}, {.e = 0.25f}};
  LINEATTRS la{LA_GEOMETRIC | LA_STYLED, JOIN_MITER, ENDCAP_BUTT, {.e = 2.5f}, 4.0f, 2, style,
               {.e = 0.0f}};
  BLENDOBJ blend{{AC_SRC_OVER, 0, 0x80, AC_SRC_ALPHA}};
  TRIVERTEX vertices[2] = {{-3, 0, 0xFF00, 0, 0x1200, 0}, {10, 6, 0, 0xFF00, 0, 0xFF00}};
  GRADIENT_RECT mesh{1, 0};
  GLYPHPOS glyphs[2] = {{7, nullptr, {-5, 4}}, {8, nullptr, {3, 4}}};
  STROBJ str{2, 0, 0, {-6, -1, 9, 6}, glyphs, nullptr};
  FONTOBJ font{31, 0, 12, FO_TYPE_TRUETYPE | FO_GRAY16};
  RECTL extra[] = {{-1, 5, 8, 6}, {0, 0, 0, 0}};
  RECTL opaque{-6, -1, 9, 6};
  // The record keeps those floats as their LONG bit patterns, so 2.5f, 1.5f and 0.25f compare bit
  // for bit rather than as rounded numbers.
  const LineAttrs recordedLa{LA_GEOMETRIC | LA_STYLED, JOIN_MITER, ENDCAP_BUTT,
                             std::bit_cast<LONG>(2.5f), 4.0f,
                             {std::bit_cast<LONG>(1.5f), std::bit_cast<LONG>(0.25f)}, 0};
  const Clip recordedClip{DC_COMPLEX, {-2, 1, 12, 7}};
  const Xlate recordedXlate{XO_TABLE, PAL_INDEXED, PAL_RGB, {2, 0, 1}};
  const ColorAdjustment recordedCa{24, 1, 2, 11000, 12000, 13000, 100, 9900, -20, 30, -40, 50};
  // The bounds are in FIX units, 16 to a pixel: the points (-1, 2) and (5, -3) become (-16, 32)
  // and (80, -48), so left -16, top -48, right 80, bottom 32.
  const Path recordedPath{path.get()->fl, 1, {-16, -48, 80, 32}};
  const Transform recordedXform{2, 0.5f, 0, 2, -1, 3};
  // One mix, built from two different raster ops, is shared by the line, path, paint and text
  // cases, so a swapped pair would not match.
  const MIX mix = MakeMix(R2_COPYPEN, R2_NOT);

  const std::vector<RoutineCase> cases{
      {[&] {
         // BitBlt is the only case that passes every argument; the brush is recorded as its solid
         // colour, 0x123456, not as a pointer.
         return EngBitBlt(dst.so(), src.so(), msk.so(), &clip, &xlate, &rDst, &pSrc, &pMask,
                          &brush, &org, 0xAACC);
       },
       {.routine = Routine::kBitBlt, .target = d, .source = s, .mask = m, .clip = recordedClip,
        .xlate = recordedXlate, .origin = Point{-7, -9}, .destRect = Rect{-4, -2, 6, 5},
        .sourcePoint = Point{-2, -3}, .maskPoint = Point{1, -1}, .rop4 = 0xAACC,
        .brushColor = 0x123456}},
      {[&] { return EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &rDst, &pSrc); },
       {.routine = Routine::kCopyBits, .target = d, .source = s, .destRect = Rect{-4, -2, 6, 5},
        .sourcePoint = Point{-2, -3}}},
      {[&] {
         return EngStretchBlt(dst.so(), src.so(), nullptr, &clip, &xlate, &ca, &org, &rDst, &rSrc,
                              nullptr, HALFTONE);
       },
       {.routine = Routine::kStretchBlt, .target = d, .source = s, .clip = recordedClip,
        .xlate = recordedXlate, .colorAdjustment = recordedCa, .origin = Point{-7, -9},
        .destRect = Rect{-4, -2, 6, 5}, .sourceRect = Rect{-1, 0, -3, -4}, .mode = HALFTONE}},
      {[&] {
         // Null clip, xlate, colour adjustment and origin pointers leave those record fields at
         // their defaults, which is why the expected record omits them.
         return EngStretchBltROP(dst.so(), src.so(), msk.so(), nullptr, nullptr, nullptr, nullptr,
                                 &rDst, &rSrc, &pMask, COLORONCOLOR, &brush, 0xCCF0);
       },
       {.routine = Routine::kStretchBltROP, .target = d, .source = s, .mask = m,
        .destRect = Rect{-4, -2, 6, 5}, .sourceRect = Rect{-1, 0, -3, -4},
        .maskPoint = Point{1, -1}, .mode = COLORONCOLOR, .rop4 = 0xCCF0,
        .brushColor = 0x123456}},
      {[&] {
         // The three parallelogram corners are kept unchanged in FIX units.
         return EngPlgBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, &ca, &org, corners,
                          &rSrc, nullptr, BLACKONWHITE);
       },
       {.routine = Routine::kPlgBlt, .target = d, .source = s, .colorAdjustment = recordedCa,
        .origin = Point{-7, -9}, .sourceRect = Rect{-1, 0, -3, -4},
        .parallelogram = std::array<FixPoint, 3>{{{-16, 8}, {40, -24}, {0, 64}}},
        .mode = BLACKONWHITE}},
      {[&] { return EngAlphaBlend(dst.so(), src.so(), &clip, nullptr, &rDst, &rSrc, &blend); },
       {.routine = Routine::kAlphaBlend, .target = d, .source = s, .clip = recordedClip,
        .destRect = Rect{-4, -2, 6, 5}, .sourceRect = Rect{-1, 0, -3, -4},
        .blend = Blend{AC_SRC_OVER, 0, 0x80, AC_SRC_ALPHA}}},
      {[&] {
         // The vertex and mesh arrays are copied out whole, using the counts 2 and 1; the one
         // GRADIENT_RECT becomes the index list {1, 0}.
         return EngGradientFill(dst.so(), nullptr, &xlate, vertices, 2, &mesh, 1, &rDst, &org,
                                GRADIENT_FILL_RECT_V);
       },
       {.routine = Routine::kGradientFill, .target = d, .xlate = recordedXlate,
        .origin = Point{-7, -9}, .destRect = Rect{-4, -2, 6, 5}, .mode = GRADIENT_FILL_RECT_V,
        .vertices = std::vector<Vertex>{{-3, 0, 0xFF00, 0, 0x1200, 0},
                                        {10, 6, 0, 0xFF00, 0, 0xFF00}},
        .mesh = std::vector<ULONG>{1, 0}}},
      {[&] {
         // The final argument, 1, is recorded as calledFromBitBlt.
         return EngTransparentBlt(dst.so(), src.so(), &clip, nullptr, &rDst, &rSrc, 0xFF00FF, 1);
       },
       {.routine = Routine::kTransparentBlt, .target = d, .source = s, .clip = recordedClip,
        .destRect = Rect{-4, -2, 6, 5}, .sourceRect = Rect{-1, 0, -3, -4},
        .transparentColor = 0xFF00FF, .calledFromBitBlt = 1}},
      {[&] { return EngLineTo(dst.so(), &clip, &brush, -3, 2, 9, -4, &rDst, mix); },
       {.routine = Routine::kLineTo, .target = d, .clip = recordedClip, .lineFrom = Point{-3, 2},
        .lineTo = Point{9, -4}, .bounds = Rect{-4, -2, 6, 5}, .mix = mix,
        .brushColor = 0x123456}},
      {[&] {
         // With no clip passed, the record has a transform (the six XFORML values) but no clip.
         return EngStrokePath(dst.so(), path.get(), nullptr, xform.get(), &brush, &org, &la, mix);
       },
       {.routine = Routine::kStrokePath, .target = d, .origin = Point{-7, -9}, .mix = mix,
        .brushColor = 0x123456, .path = recordedPath, .transform = recordedXform,
        .lineAttrs = recordedLa}},
      {[&] { return EngFillPath(dst.so(), path.get(), &clip, &fill, &org, mix, FP_WINDINGMODE); },
       {.routine = Routine::kFillPath, .target = d, .clip = recordedClip, .origin = Point{-7, -9},
        .mix = mix, .brushColor = 0x654321, .options = FP_WINDINGMODE, .path = recordedPath}},
      {[&] {
         // With two brushes, the stroke brush goes to brushColor and the fill brush to
         // fillBrushColor.
         return EngStrokeAndFillPath(dst.so(), path.get(), &clip, nullptr, &brush, &la, &fill,
                                     &org, mix, FP_ALTERNATEMODE);
       },
       {.routine = Routine::kStrokeAndFillPath, .target = d, .clip = recordedClip,
        .origin = Point{-7, -9}, .mix = mix, .brushColor = 0x123456, .fillBrushColor = 0x654321,
        .options = FP_ALTERNATEMODE, .path = recordedPath, .lineAttrs = recordedLa}},
      {[&] { return EngPaint(dst.so(), &clip, &brush, &org, mix); },
       {.routine = Routine::kPaint, .target = d, .clip = recordedClip, .origin = Point{-7, -9},
        .mix = mix, .brushColor = 0x123456}},
      {[&] {
         // extra ends with an all-zero rectangle: the record keeps only {-1, 5, 8, 6}, so the list
         // is read up to that terminator, which is not stored. The text record holds the glyph
         // count, the bounds and each glyph position, and the font record holds 31 and its type
         // flags.
         return EngTextOut(dst.so(), &str, &font, &clip, extra, &opaque, &brush, &fill, &org, mix);
       },
       {.routine = Routine::kTextOut, .target = d, .clip = recordedClip, .origin = Point{-7, -9},
        .mix = mix, .brushColor = 0x123456, .fillBrushColor = 0x654321,
        .text = Text{2, {-6, -1, 9, 6}, {{-5, 4}, {3, 4}}},
        .font = Font{31, FO_TYPE_TRUETYPE | FO_GRAY16}, .opaqueRect = Rect{-6, -1, 9, 6},
        .extraRects = std::vector<Rect>{{-1, 5, 8, 6}}}},
  };

  // A set, so a routine listed twice would bring the count below the 14 cases listed.
  std::set<Routine> seen;
  for (const RoutineCase& c : cases) {
    SCOPED_TRACE(RoutineName(c.expected.routine));
    // Each case gets its own recorder, so Calls() holds exactly that case's one call; record-only
    // still returns TRUE.
    RecordingEngine recorder(Forwarding::kRecordOnly);
    EXPECT_TRUE(c.call());
    EXPECT_THAT(recorder.Calls(), ElementsAre(c.expected));
    seen.insert(c.expected.routine);
  }
  EXPECT_EQ(seen.size(), std::size_t{14}) << "every drawing routine has a case";
}

// With no argument the recorder forwards, so the pixels change; with kRecordOnly it records the
// same call, but the pixels stay white.
TEST(RecordingEngineTest, ForwardingDrawsAndRecordOnlyDoesNot) {
  TestSurface dst(6, 4);
  RECTL r{1, 1, 4, 3};
  BRUSHOBJ red = Solid(0x0000FF);
  const auto fill = [&] {
    return EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &red,
                     nullptr, Rop4FromRop3(PATCOPY));
  };

  dst.FillAll(test::kWhite);
  {
    RecordingEngine recorder;
    EXPECT_TRUE(fill());
    EXPECT_THAT(recorder.Calls(), ElementsAre(Field(&EngineCall::routine, Routine::kBitBlt)));
  }
  // Marked(kWhite) lists the pixels no longer white: the 3 by 2 rectangle {1, 1, 4, 3} gives 6.
  EXPECT_EQ(dst.Marked(test::kWhite).size(), 6u);
  EXPECT_EQ(dst.At(1, 1), 0x0000FFu);

  dst.FillAll(test::kWhite);
  {
    RecordingEngine recorder(Forwarding::kRecordOnly);
    EXPECT_TRUE(fill());
    EXPECT_EQ(recorder.Calls().size(), 1u);
  }
  EXPECT_TRUE(dst.Marked(test::kWhite).empty());
}

// Returns FALSE where the engine would return TRUE, so the test can see the recorder pass the
// replaced table's own result back.
std::atomic<int> substitutePaints{0};
BOOL CountingPaint(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) {
  ++substitutePaints;
  return FALSE;
}

// The recorder hands calls to the table it replaced (not necessarily the
// engine's own), passes its result back, and puts that table back.
TEST(RecordingEngineTest, ForwardsToAndRestoresThePreviousTable) {
  // The substitute starts as a copy of the engine's table, with only Paint swapped.
  EngineServices substitute = DrawingEngine();
  substitute.Paint = CountingPaint;
  SetEngineServices(&substitute);
  // Puts the default table back even when an assertion ends the test early.
  struct Reset {
    ~Reset() { SetEngineServices(nullptr); }
  } reset;
  substitutePaints = 0;
  BRUSHOBJ brush = Solid(0);
  {
    RecordingEngine recorder;
    // While recording, the current table is the recorder's own, not the substitute it replaced.
    EXPECT_NE(&CurrentEngineServices(), &substitute);
    // Only one recorder may be live at a time; a second one throws std::logic_error.
    EXPECT_THROW(RecordingEngine second, std::logic_error);
    // Null surface and origin are harmless here because CountingPaint ignores its arguments.
    EXPECT_FALSE(EngPaint(nullptr, nullptr, &brush, nullptr, R2_COPYPEN));
    EXPECT_EQ(substitutePaints, 1);
    EXPECT_EQ(recorder.Calls().size(), 1u);
  }
  EXPECT_EQ(&CurrentEngineServices(), &substitute);
  EXPECT_FALSE(EngPaint(nullptr, nullptr, &brush, nullptr, R2_COPYPEN));
  EXPECT_EQ(substitutePaints, 2);

  // After SetEngineServices(nullptr) the current table is DrawingEngine(), and a recorder built
  // then restores exactly that.
  SetEngineServices(nullptr);
  { RecordingEngine recorder; }
  EXPECT_EQ(&CurrentEngineServices(), &DrawingEngine());
}

TEST(RecordingEngineTest, KeepsEveryCallFromConcurrentThreads) {
  constexpr int kThreads = 4;
  constexpr LONG kCalls = 200;
  // Record-only, so EngPaint never touches the null surfaces; 4 threads of 200 calls each must
  // give 800 records.
  RecordingEngine recorder(Forwarding::kRecordOnly);
  std::vector<std::jthread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      BRUSHOBJ brush = Solid(static_cast<ULONG>(t));
      for (LONG i = 0; i < kCalls; ++i) {
        POINTL org{i, -i};
        EngPaint(nullptr, nullptr, &brush, &org, R2_COPYPEN);
      }
    });
  }
  // Destroying the jthreads joins each one, so every call has finished before Calls() is read.
  threads.clear();
  const auto calls = recorder.Calls();
  ASSERT_EQ(calls.size(), std::size_t{kThreads * kCalls});
  std::vector<LONG> next(kThreads, 0);  // each thread's calls stay in its order
  for (const EngineCall& c : calls) {
    // The brush colour carries the thread index and the origin {i, -i} the call's place in that
    // thread, so the records of different threads may interleave while each thread's own order is
    // checked.
    const auto t = static_cast<std::size_t>(*c.brushColor);
    EXPECT_EQ(c.origin, (Point{next[t], -next[t]}));
    ++next[t];
  }
}

// Only the fields that are set are printed, in the order the record declares them, with the
// routine under its Eng name and the mode as a number.
TEST(RecordingEngineTest, PrintsACallReadably) {
  const EngineCall call{.routine = Routine::kStretchBlt,
                        .origin = Point{-7, -9},
                        .destRect = Rect{0, -2, 6, 5},
                        .mode = HALFTONE};
  EXPECT_EQ(::testing::PrintToString(call),
            "EngStretchBlt(origin={-7, -9}, destRect={0, -2, 6, 5}, mode=4)");
}

}  // namespace
}  // namespace zk::gdi::recording
