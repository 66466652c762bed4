/*
 * Tests DrawOverlayBitmapBytes and DrawOverlayBitmap, which decode a bitmap file and draw it onto
 * one plane at an OverlayPlacement. A drawn pixel's byte is GreyLevel of its colour. A pixel
 * matching the no-printing colour leaves 0, so Inked counts exactly the pixels drawn. Test bitmaps
 * come from MakeBitmap and are patched with With to make malformed headers. The cases cover every
 * depth, portrait rotation, clipping at the page edges, format errors and read errors by stage.
 */
#include "driver/graphics/image/overlay_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "spoolstream/spool_record.h"
#include "tests/driver/graphics/image/image_test_support.h"

namespace zk::image {
namespace {

using test::At;
using test::BitmapShape;
using test::Bytes;
using test::MakeBitmap;

// Rgb is initialised red, green, blue.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// Packs 0x00BBGGRR, the form MakeBitmap and RgbFromColorRef use for direct colours.
constexpr DWORD ColorRef(Rgb c) { return c.red | (c.green << 8) | (c.blue << 16); }

// Each call draws onto a fresh blank plane at the given placement and checks the result code.
Bytes Drawn(const Bytes& file, const OverlayPlacement& at = {}, ResultCode expected = kResultSuccess) {
  Bytes plane = test::Plane();
  EXPECT_EQ(DrawOverlayBitmapBytes(file, at, plane), expected);
  return plane;
}

std::size_t Inked(const Bytes& plane) {
  return static_cast<std::size_t>(std::count_if(plane.begin(), plane.end(), [](std::uint8_t v) { return v != 0; }));
}

// Colour of displayed pixel (x, y) of the direct-colour test bitmaps.
DWORD Colour(int x, int y) { return static_cast<DWORD>(0x102030 * (x + 1) + 0x050301 * (y + 1)) & 0xFFFFFF; }

TEST(OverlayBitmap, DirectColourTopRowIsTheLastStoredRow) {
  for (const std::uint16_t bits : {24, 32}) {
    // Both depths draw displayed pixel (x, y) at plane row 20 + y, column 10 + x.
    const Bytes plane = Drawn(MakeBitmap({.width = 3, .height = 2, .bits = bits, .pixel = Colour}), {.x = 10, .y = 20});
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(At(plane, 20 + y, 10 + x), GreyLevel(RgbFromColorRef(Colour(x, y)))) << bits << " " << x << "," << y;
      }
    }
    // Exactly the 6 pixels, so nothing else on the plane was written.
    EXPECT_EQ(Inked(plane), 6u);
  }
}

TEST(OverlayBitmap, SixteenBitsAreFiveBitsPerColourScaled) {
  // red 10, green 20, blue 5 -> 82, 164, 41; pure red -> 255, 0, 0.
  const auto word = [](int x, int) -> std::uint32_t { return x == 0 ? (10u << 10 | 20u << 5 | 5u) : 31u << 10; };
  const Bytes plane = Drawn(MakeBitmap({.width = 2, .height = 1, .bits = 16, .pixel = word}));
  EXPECT_EQ(At(plane, 0, 0), GreyLevel(82, 164, 41));
  EXPECT_EQ(At(plane, 0, 1), GreyLevel(255, 0, 0));
}

TEST(OverlayBitmap, NoPrintColourGivesNoOverlay) {
  const auto pixel = [](int x, int) { return x == 0 ? ColorRef({1, 2, 3}) : ColorRef({1, 2, 4}); };
  const Bytes plane =
      Drawn(MakeBitmap({.width = 2, .height = 1, .bits = 24, .pixel = pixel}), {.noPrintColor = ColorRef({1, 2, 3})});
  EXPECT_EQ(At(plane, 0, 0), 0);
  // One blue unit away from the no-printing colour is still drawn.
  EXPECT_EQ(At(plane, 0, 1), GreyLevel(1, 2, 4));
}

TEST(OverlayBitmap, PortraitPagesTurnAQuarterAnticlockwise) {
  const auto white = [](int, int) { return 0xFFFFFFu; };
  const Bytes plane = Drawn(MakeBitmap({.width = 2, .height = 2, .bits = 24, .pixel = white}),
                            {.orientation = PageOrientation::kPortrait});
  // Portrait maps bitmap pixel (x, y) to plane row 663 - x, column y.
  EXPECT_EQ(At(plane, 663, 0), 255);  // page (0, 0)
  EXPECT_EQ(At(plane, 662, 0), 255);  // page (1, 0)
  EXPECT_EQ(At(plane, 663, 1), 255);  // page (0, 1)
  EXPECT_EQ(Inked(plane), 4u);
}

struct PaletteCase {
  const char* name;
  friend void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }
  BitmapShape shape;
  DWORD noPrintColor;
  // Has one value more than the bitmap width, so bytes past the bitmap must stay 0.
  std::vector<int> firstRow;  // expected plane values of row 0
};

class PaletteBitmap : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteBitmap, DrawsTheTableEntries) {
  const Bytes plane = Drawn(MakeBitmap(GetParam().shape), {.noPrintColor = GetParam().noPrintColor});
  std::vector<int> row;
  for (std::size_t c = 0; c < GetParam().firstRow.size(); ++c) row.push_back(At(plane, 0, c));
  EXPECT_EQ(row, GetParam().firstRow);
}

// Index 0, 1, 0, 1 along each row.
const auto kAlternate = [](int x, int) { return static_cast<std::uint32_t>(x % 2); };
// Index equals the column, so each column shows its own table entry.
const auto kCount = [](int x, int) { return static_cast<std::uint32_t>(x); };

// Entry i is the grey i × step; Greys(16, 17) spans 0 to 255.
std::vector<Rgb> Greys(int n, int step) {
  std::vector<Rgb> palette;
  for (int i = 0; i < n; ++i) palette.push_back({static_cast<std::uint8_t>(i * step), static_cast<std::uint8_t>(i * step),
                                                 static_cast<std::uint8_t>(i * step)});
  return palette;
}

INSTANTIATE_TEST_SUITE_P(
    Depths, PaletteBitmap,
    ::testing::Values(
        PaletteCase{"one_bit_black_white_no_print_black",
                    {.width = 10, .height = 1, .bits = 1, .palette = {kBlack, kWhite}, .pixel = kAlternate},
                    ColorRef(kBlack), {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0}},
        PaletteCase{"one_bit_reversed_table",
                    {.width = 4, .height = 1, .bits = 1, .palette = {kWhite, kBlack}, .pixel = kAlternate},
                    ColorRef(kBlack), {255, 0, 255, 0}},
        // Entry 1 is the no-printing colour: entry 0 becomes white, entry 1 black.
        PaletteCase{"one_bit_colours_become_white_and_black",
                    {.width = 4, .height = 1, .bits = 1, .palette = {kRed, kBlue}, .pixel = kAlternate},
                    ColorRef(kBlue), {255, 0, 255, 0}},
        PaletteCase{"one_bit_no_match_keeps_grey",
                    {.width = 2, .height = 1, .bits = 1, .palette = {kRed, kBlue}, .pixel = kAlternate},
                    ColorRef(kWhite), {GreyLevel(kRed), GreyLevel(kBlue)}},
        PaletteCase{"one_bit_most_significant_first",
                    {.width = 9, .height = 1, .bits = 1, .palette = {kBlack, kWhite},
                     .pixel = [](int x, int) { return x == 0 || x == 8 ? 1u : 0u; }},
                    ColorRef(kBlack), {255, 0, 0, 0, 0, 0, 0, 0, 255, 0}},
        PaletteCase{"four_bits_high_nibble_left",
                    {.width = 5, .height = 1, .bits = 4, .palette = Greys(16, 17), .pixel = kCount},
                    ColorRef({1, 1, 1}), {0, 17, 34, 51, 68, 0}},
        PaletteCase{"eight_bits_no_print_entry",
                    {.width = 4, .height = 1, .bits = 8, .palette = Greys(4, 60), .pixel = kCount},
                    ColorRef({120, 120, 120}), {0, 60, 0, 180, 0}},
        PaletteCase{"eight_bits_colours_used_set",
                    {.width = 2, .height = 1, .bits = 8, .palette = {kRed, kBlue}, .pixel = kCount, .coloursUsed = 2},
                    0x123456, {GreyLevel(kRed), GreyLevel(kBlue)}}),
    test::ByName());

TEST(OverlayBitmap, PlacementIsClippedToThePage) {
  const auto white = [](int, int) { return 0xFFFFFFu; };
  const Bytes wide = MakeBitmap({.width = 10, .height = 2, .bits = 24, .pixel = white});
  // Past the right edge: columns 1030..1035 only, nothing wraps into the next row.
  Bytes plane = Drawn(wide, {.x = 1030, .y = 5});
  EXPECT_EQ(Inked(plane), 12u);
  EXPECT_EQ(At(plane, 5, 1035), 255);
  // Row 6 column 0 would be hit if the clipped columns wrapped.
  EXPECT_EQ(At(plane, 6, 0), 0);
  // Left of and above the page: the visible corner lands at (0, 0).
  plane = Drawn(wide, {.x = -7, .y = -1});
  EXPECT_EQ(Inked(plane), 3u);
  EXPECT_EQ(At(plane, 0, 2), 255);
  // Wholly off the page, or stored top-down: nothing, and no error.
  EXPECT_EQ(Inked(Drawn(wide, {.x = 1036})), 0u);
  EXPECT_EQ(Inked(Drawn(wide, {.y = 664})), 0u);
  // An extreme negative position must not come out anywhere visible.
  EXPECT_EQ(Inked(Drawn(wide, {.x = INT_MIN, .y = INT_MIN})), 0u);
  EXPECT_EQ(Inked(Drawn(MakeBitmap({.width = 2, .height = -2, .bits = 24, .pixel = white}))), 0u);
  // A plane shorter than the page takes only what fits.
  Bytes shortPlane(kPlaneRowBytes + 3, 0);
  EXPECT_EQ(DrawOverlayBitmapBytes(wide, {.x = 0, .y = 0}, shortPlane), kResultSuccess);
  EXPECT_EQ(std::count(shortPlane.begin(), shortPlane.end(), 255), 13);
}

// Returns a copy of `file` with `value` written little-endian over `width` bytes at `offset`.
Bytes With(Bytes file, std::size_t offset, std::uint32_t value, std::size_t width = 4) {
  for (std::size_t i = 0; i < width; ++i) file[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return file;
}

const Bytes kDirect = MakeBitmap({.width = 4, .height = 3, .bits = 24, .pixel = Colour});
// 4 × 3 pixels at 8 bits with a four-entry colour table of 16 bytes.
const Bytes kPalette = MakeBitmap({.width = 4, .height = 3, .bits = 8, .palette = Greys(4, 60), .pixel = kCount});
constexpr std::size_t kPixelOffsetAt = BitmapFileHeader::kPixelOffsetOffset;
constexpr std::size_t kHeaderSizeAt = kBitmapFileHeaderBytes + BitmapInfoHeader::kHeaderSizeOffset;
constexpr std::size_t kWidthAt = kBitmapFileHeaderBytes + BitmapInfoHeader::kWidthOffset;
constexpr std::size_t kHeightAt = kBitmapFileHeaderBytes + BitmapInfoHeader::kHeightOffset;
constexpr std::size_t kBitsAt = kBitmapFileHeaderBytes + BitmapInfoHeader::kBitsPerPixelOffset;
constexpr std::size_t kColoursUsedAt = kBitmapFileHeaderBytes + BitmapInfoHeader::kColoursUsedOffset;

struct BadFileCase {
  const char* name;
  friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
  Bytes file;
  ResultCode expected;
};

class BadBitmap : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadBitmap, GivesItsCode) { Drawn(GetParam().file, {}, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Files, BadBitmap,
    ::testing::Values(
        BadFileCase{"empty", {}, spool::ERR_UV_FORMAT},
        BadFileCase{"shorter_than_file_header", Bytes(kDirect.begin(), kDirect.begin() + 13), spool::ERR_UV_FORMAT},
        BadFileCase{"not_bm", With(kDirect, 0, 0x4142, 2), spool::ERR_UV_FORMAT},
        BadFileCase{"shorter_than_info_header", Bytes(kDirect.begin(), kDirect.begin() + 53), spool::ERR_UV_FORMAT},
        BadFileCase{"pixel_data_cut", Bytes(kDirect.begin(), kDirect.end() - 1), spool::ERR_UV_FORMAT},
        BadFileCase{"pixel_offset_past_the_file", With(kDirect, kPixelOffsetAt, 0xFFFFFFF0), spool::ERR_UV_FORMAT},
        BadFileCase{"pixel_offset_at_the_end", With(kDirect, kPixelOffsetAt, static_cast<std::uint32_t>(kDirect.size())),
                    spool::ERR_UV_FORMAT},
        BadFileCase{"huge_declared_size",
                    With(With(kDirect, kWidthAt, INT32_MAX), kHeightAt, INT32_MAX), spool::ERR_UV_FORMAT},
        BadFileCase{"core_header", With(kDirect, kHeaderSizeAt, 12), spool::ERR_UV_FORMAT},
        BadFileCase{"palette_header_not_40", With(kPalette, kHeaderSizeAt, 108), spool::ERR_UV_FORMAT},
        BadFileCase{"palette_offset_inside_headers", With(kPalette, kPixelOffsetAt, 50), spool::ERR_UV_FORMAT},
        BadFileCase{"palette_index_past_the_table",
                    MakeBitmap({.width = 4, .height = 1, .bits = 8, .palette = Greys(3, 60), .pixel = kCount}),
                    spool::ERR_UV_FORMAT},
        BadFileCase{"palette_pixel_data_cut", Bytes(kPalette.begin(), kPalette.end() - 4), spool::ERR_UV_FORMAT},
        BadFileCase{"direct_header_larger_than_40_drawn", With(kDirect, kHeaderSizeAt, 124), kResultSuccess},
        BadFileCase{"two_bits_not_drawn", With(kPalette, kBitsAt, 2, 2), kResultSuccess},
        BadFileCase{"direct_with_colours_used_not_drawn", With(kDirect, kColoursUsedAt, 5), kResultSuccess}),
    test::ByName());

TEST(OverlayBitmap, DepthsNotDrawnLeaveThePlaneAlone) {
  EXPECT_EQ(Inked(Drawn(With(kPalette, kBitsAt, 2, 2))), 0u);
  EXPECT_EQ(Inked(Drawn(With(kDirect, kColoursUsedAt, 5))), 0u);
}

struct ReadFailureCase {
  const char* name;
  friend void PrintTo(const ReadFailureCase& c, std::ostream* os) { *os << c.name; }
  // Points at the file-scope bitmaps so each case avoids copying a file.
  const Bytes* file;
  std::uint64_t failFrom;
};

class BitmapReadFailure : public ::testing::TestWithParam<ReadFailureCase> {};

TEST_P(BitmapReadFailure, IsAReadError) {
  auto source = test::FaultySource::FailingFrom(*GetParam().file, GetParam().failFrom);
  Bytes plane = test::Plane();
  EXPECT_EQ(DrawOverlayBitmap(source, {}, plane), spool::ERR_UV_READ);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, BitmapReadFailure,
    ::testing::Values(ReadFailureCase{"file_header", &kDirect, 0}, ReadFailureCase{"info_header", &kDirect, 20},
                      ReadFailureCase{"direct_pixels", &kDirect, kBitmapHeadersBytes + 1},
                      ReadFailureCase{"colour_table", &kPalette, kBitmapHeadersBytes + 1},
                      ReadFailureCase{"palette_pixels", &kPalette, kBitmapHeadersBytes + 16 + 1}),
    test::ByName());

}  // namespace
}  // namespace zk::image
