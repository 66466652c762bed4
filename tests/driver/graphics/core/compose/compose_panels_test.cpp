/*
 * Checks how a side's print settings split into pages and planes, and how ComposePage turns one
 * page's four 24-bit slices into spool records. SidePageCount and PageKindOf are driven by
 * printMode, resinKUse and uvMode, and PlanesOf says which planes each page kind supplies. For
 * composition, Page builds white slices that single pixels are painted into. The Compose fixture
 * passes them, with its devmode, to ComposePage, and a PanelWriter collects every record so that
 * Letters can check the record order as one string. Later tests check planes byte by byte against
 * the security strip transform, a pattern file, a turned page or stored digests.
 */
#include "driver/graphics/core/compose_panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "driver/graphics/core/derived_settings.h"
#include "driver/graphics/core/panel_rules.h"
#include "driver/graphics/core/security_strips.h"
#include "driver/graphics/image/print_area.h"
#include "driver/graphics/image/security_pattern.h"
#include "driver/settings/model_tables.h"
#include "platform/digest/fnv1a.h"
#include "platform/sysroot/sysroot.h"
#include "tests/support/temp_sysroot.h"

namespace zk::graphics {
namespace {

using image::kPlaneBytes;
using image::kPlaneRowBytes;
using Rt = spool::SpoolRecordType;
using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// Page kinds.

struct KindCase {
  // The three side settings the page split is read from; each table row below sets only these.
  BYTE printMode;
  BYTE resinKUse;
  BYTE uvMode;
  std::vector<PageKind> kinds;  // of the side's pages 1, 2, ...
};

// Runs once for each KindCase of the table below.
class PageKinds : public ::testing::TestWithParam<KindCase> {};

// The page count must match first, since the loop asks PageKindOf for pages 1 up to that count;
// pages are numbered from 1, not 0.
TEST_P(PageKinds, FollowThePrintModeAndTheSeparatePages) {
  const KindCase& c = GetParam();
  settings::SideSettings side;
  side.printMode = c.printMode;
  side.resinKUse = c.resinKUse;
  side.uvMode = c.uvMode;
  ASSERT_EQ(SidePageCount(side), c.kinds.size());
  for (std::size_t i = 0; i < c.kinds.size(); ++i) {
    EXPECT_EQ(PageKindOf(side, static_cast<DWORD>(i + 1)), c.kinds[i]) << "page " << i + 1;
  }
}

// Read with the plane letters of the next test (1 C, 2 K, 3 O, 4 CK, 5 CO, 6 KO, 7 CKO). printMode
// 3 with resinKUse 16 is one CK page, while resinKUse 64 puts black on a page of its own after
// colour. uvMode 64 does the same for the overlay, so 19 with both at 64 gives pages C, K, O.
// Modes 0 and 5 give a single page of kind 0.
INSTANTIATE_TEST_SUITE_P(Table, PageKinds,
                         ::testing::Values(KindCase{1, 16, 16, {1}}, KindCase{2, 16, 16, {2}},
                                           KindCase{3, 16, 16, {4}}, KindCase{3, 64, 16, {1, 2}},
                                           KindCase{17, 16, 17, {5}}, KindCase{17, 16, 64, {1, 3}},
                                           KindCase{18, 16, 18, {6}}, KindCase{18, 16, 64, {2, 3}},
                                           KindCase{19, 16, 17, {7}}, KindCase{19, 64, 17, {5, 2}},
                                           KindCase{19, 16, 64, {4, 3}}, KindCase{19, 64, 64, {1, 2, 3}},
                                           KindCase{0, 16, 16, {0}}, KindCase{5, 64, 64, {0}}));

TEST(PageKinds, SupplyTheirPlanes) {
  // Indexed by kind: the entries show kind bit 1 as colour, 2 as black and 4 as overlay, with kind
  // 0 supplying no plane.
  const char* expected[] = {"", "C", "K", "O", "CK", "CO", "KO", "CKO"};
  for (PageKind kind = 0; kind < 8; ++kind) {
    const PageKindPlanes p = PlanesOf(kind);
    // Letters are appended in C, K, O order, so each combination has exactly one spelling.
    std::string s = std::string(p.colour ? "C" : "") + (p.black ? "K" : "") + (p.overlay ? "O" : "");
    EXPECT_EQ(s, expected[kind]) << int{kind};
  }
}

// ---------------------------------------------------------------------------
// Composition over hand-made slices.

struct Record {
  // One writer call: the settings callback records an empty payload and parameter 0, the plane
  // callback a copy of its payload and its parameter.
  Rt type;
  Bytes payload;
  std::uint32_t parameter;
};

// Spells the record order as one letter per record, so a whole sequence is checked with one string
// compare; a type with no letter becomes '?' and fails any expected string.
std::string Letters(const std::vector<Record>& records) {
  std::string s;
  for (const Record& r : records) {
    switch (r.type) {
      case Rt::REC_PRINTER_SETTINGS: s += 'S'; break;
      case Rt::REC_PLANE_Y: s += 'Y'; break;
      case Rt::REC_PLANE_M: s += 'M'; break;
      case Rt::REC_PLANE_C: s += 'C'; break;
      case Rt::REC_PLANE_K: s += 'K'; break;
      case Rt::REC_PLANE_SECURITY: s += 'Z'; break;
      case Rt::REC_PLANE_OVERLAY: s += 'O'; break;
      case Rt::REC_PLANE_MASK: s += 'A'; break;
      case Rt::REC_FILE_ERROR: s += 'F'; break;
      default: s += '?'; break;
    }
  }
  return s;
}

// A page's four slices, white, in landscape (1036 x 664) or portrait.
struct Page {
  // Every slice is stride times height bytes, all 255, so the page starts white; stride comes from
  // RowStride24 of the width and is used for every row offset.
  explicit Page(bool portrait, bool bgrOrder = false)
      : width(portrait ? 664 : 1036), height(portrait ? 1036 : 664), stride(RowStride24(width)), bgr(bgrOrder) {
    for (Bytes& s : slices) s.assign(static_cast<std::size_t>(stride * height), 255);
  }
  // Indexes into slices, in the order View passes them to ComposePage.
  enum Which { kPage, kBlackText, kUnderText, kOverlayText };
  // Colour given as red, green, blue; stored in the surface's order.
  void Set(Which slice, LONG x, LONG y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // A pixel is three bytes at y * stride + 3 * x; nothing is checked here, so callers keep x
    // below width and y below height.
    std::uint8_t* p = slices[slice].data() + y * stride + 3 * x;
    // The first byte holds red in red-green-blue order and blue in blue-green-red order, the third
    // byte the other way round; green is the middle byte in both.
    p[0] = bgr ? b : r;
    p[1] = g;
    p[2] = bgr ? r : b;
  }
  // Hands ComposePage the four slices in Which order, with the shape, stride and pixel order.
  PageSlices View() const {
    return {slices[0], slices[1], slices[2], slices[3], width, height, stride, bgr};
  }
  LONG width, height, stride;
  bool bgr;
  std::array<Bytes, 4> slices;
};

// Built on TempSysrootTest so that the pattern file, which the composer looks up by its sysroot
// path, can be placed by a test through sysroot::HostPath.
class Compose : public test::TempSysrootTest {
 protected:
  // Defaults each test starts from and changes: one front side in landscape, printMode 1 (colour
  // only in the page table), resinKUse 32 and uvMode 16.
  Compose() {
    dm_.job.cardId = settings::GetCardId(0);
    dm_.job.sideMode = spool::kSideModeOneSide;
    dm_.job.orientation = kLandscape;
    dm_.front.printMode = 1;
    dm_.front.resinKUse = 32;
    dm_.front.uvMode = 16;
  }
  // Runs ComposePage on one page and returns every record in the order written; both callbacks
  // return true. pageNumber is the page within the job: in a both-sides job page 2 is the back,
  // and a second page after a failure shows whether the job went on.
  std::vector<Record> Run(const Page& page, DWORD pageNumber = 1) {
    std::vector<Record> records;
    const PanelWriter writer{
        [&records] {
          records.push_back({Rt::REC_PRINTER_SETTINGS, {}, 0});
          return true;
        },
        [&records](Rt type, std::span<const std::uint8_t> payload, std::uint32_t parameter) {
          records.push_back({type, Bytes(payload.begin(), payload.end()), parameter});
          return true;
        }};
    ComposePage(dm_, pageNumber, page.View(), writer);
    return records;
  }
  // First record of that type, or null if none was written.
  static const Record* Find(const std::vector<Record>& records, Rt type) {
    for (const Record& r : records) {
      if (r.type == type) return &r;
    }
    return nullptr;
  }
  // Shared by every Run in a test, and ComposePage can write to it: a failed table open sets
  // job.jobFailed, which later Runs then see.
  settings::PrivateDevmode dm_{};
};

TEST_F(Compose, AFullPageWritesItsRecordsInOrder) {
  // Colour, black and overlay all come out of this one page; securityErase adds the security plane
  // and the enabled area adds the mask record.
  dm_.front.printMode = 19;
  dm_.front.uvMode = 17;
  dm_.front.securityErase = 1;
  dm_.area.areaEnabled = 1;
  dm_.area.rects[0] = {1, 100, 100, 50, 50, image::kRectInkSpInk2, 1};
  dm_.area.levelA0 = 200;
  dm_.area.levelA1 = {180, 120, 60};
  Page page(false);
  page.Set(Page::kPage, 10, 10, 0, 0, 0);       // black
  page.Set(Page::kPage, 20, 10, 200, 30, 30);   // colour
  page.Set(Page::kOverlayText, 30, 10, 0, 0, 255);
  const auto records = Run(page);
  // Settings first, then yellow, magenta, cyan, black, security, overlay and mask.
  EXPECT_EQ(Letters(records), "SYMCKZOA");
  // Every plane is a full kPlaneBytes, and only the overlay record may carry a non-zero parameter.
  for (const Record& r : records) {
    if (r.type != Rt::REC_PRINTER_SETTINGS) {
      EXPECT_EQ(r.payload.size(), kPlaneBytes);
    }
    if (r.type != Rt::REC_PLANE_OVERLAY) {
      EXPECT_EQ(r.parameter, 0u);
    }
  }
  // In landscape the plane byte at row y, column x is the page pixel (x, y): the black pixel at
  // (10, 10) is fully inked as 255, as is the overlay text pixel at (30, 10) in the overlay plane.
  EXPECT_EQ(Find(records, Rt::REC_PLANE_K)->payload[10 * kPlaneRowBytes + 10], 255);
  EXPECT_EQ(Find(records, Rt::REC_PLANE_OVERLAY)->payload[10 * kPlaneRowBytes + 30], 255);
  // Security erase with no pattern file: the strip transform of the black plane.
  Bytes black = Find(records, Rt::REC_PLANE_K)->payload, expected(kPlaneBytes);
  TransformSecurityStrips(black, expected, image::PageOrientation::kLandscape);
  EXPECT_EQ(Find(records, Rt::REC_PLANE_SECURITY)->payload, expected);
}

// With the driver's pattern file present its bytes (up to one plane, the
// rest 0) are ORed into the strip transform of the black plane.
TEST_F(Compose, ThePatternFileIsOredIntoTheSecurityPlane) {
  // Black ink on a page with only black on it: settings, black and security, with no colour
  // planes.
  dm_.front.printMode = 3;
  dm_.front.resinKUse = 32;
  dm_.front.securityErase = 1;
  Page page(false);
  // A horizontal run of 10 dots and a vertical run of 40, one lying across the landscape strips'
  // lines and one along them.
  for (LONG x = 100; x < 110; ++x) page.Set(Page::kPage, x, 20, 0, 0, 0);
  for (LONG y = 300; y < 340; ++y) page.Set(Page::kPage, 700, y, 0, 0, 0);
  const std::u16string path = image::SecurityPatternPath();
  // A file shorter than a plane and one longer, so both the short case and the cut at kPlaneBytes
  // are covered.
  for (const std::size_t size : {std::size_t{5000}, kPlaneBytes + 4096}) {
    Bytes file(size);
    // Varied but repeatable bytes; their values carry no meaning.
    for (std::size_t i = 0; i < size; ++i) file[i] = static_cast<std::uint8_t>((i * 37) >> 3);
    const auto host = sysroot::HostPath(path);
    ASSERT_TRUE(host.has_value());
    std::filesystem::create_directories(host->parent_path());
    // Truncated, so the second, longer file fully replaces the first.
    std::ofstream(*host, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    const auto records = Run(page);
    ASSERT_EQ(Letters(records), "SKZ") << size;
    Bytes black = Find(records, Rt::REC_PLANE_K)->payload, expected(kPlaneBytes);
    TransformSecurityStrips(black, expected, image::PageOrientation::kLandscape);
    // Only the first min(size, kPlaneBytes) bytes of the file are ORed in.
    for (std::size_t i = 0; i < std::min(size, kPlaneBytes); ++i) expected[i] |= file[i];
    EXPECT_EQ(Find(records, Rt::REC_PLANE_SECURITY)->payload, expected) << size;
  }
}

// The black plane of a black page (kind 2) made from the page's grey: black
// gamma by ditherAdjust, the grey, the light cut-off, error diffusion and
// inversion, over a chart of grey and colour patches in both pixel orders.
// The digests were checked against a separate, plain implementation of the
// documented formulas.
TEST_F(Compose, BlackFromGreyOfAChartMatchesItsDigest) {
  // printMode 2 is a single black page (kind 2 in the table), so only settings and black are
  // written.
  dm_.front.printMode = 2;
  struct Patch {
    std::uint8_t r, g, b;
  };
  // Greys from black to white, then colours, dark to light, and near-white.
  const Patch patches[] = {{0, 0, 0},       {32, 32, 32},    {64, 64, 64},    {96, 96, 96},    {128, 128, 128},
                           {160, 160, 160}, {192, 192, 192}, {224, 224, 224}, {248, 248, 248}, {255, 255, 255},
                           {200, 0, 0},     {0, 160, 0},     {0, 0, 220},     {255, 255, 0},   {0, 255, 255},
                           {255, 0, 255},   {120, 60, 20},   {20, 90, 140},   {250, 245, 240}, {252, 252, 252},
                           {90, 30, 200},   {180, 220, 60},  {255, 128, 0},   {10, 10, 60}};
  // An 8 by 3 grid of the 24 patches spread over the whole page.
  constexpr LONG kColumns = 8, kRows = 3;
  const struct {
    std::array<DWORD, 3> ditherAdjust;
    std::uint64_t digest;
  } cases[] = {{{20, 20, 20}, 10020142256871804192ull}, {{10, 14, 30}, 10997881805742310889ull}};
  for (const auto& c : cases) {
    dm_.dither.ditherAdjust = c.ditherAdjust;
    for (const bool bgr : {false, true}) {
      Page page(false, bgr);
      for (LONG y = 0; y < page.height; ++y) {
        for (LONG x = 0; x < page.width; ++x) {
          // At x 518, y 400 of the 1036 by 664 page the column is 518 * 8 / 1036 = 4 and the row
          // 400 * 3 / 664 = 1, so patch 1 * 8 + 4 = 12, the blue {0, 0, 220}.
          const LONG column = x * kColumns / page.width, row = y * kRows / page.height;
          const Patch& p = patches[row * kColumns + column];
          // A gentle ramp inside each patch so that the diffusion has work.
          const auto ramp = [&](std::uint8_t v) {
            // 0 and 255 stay exact; other values move by (x % 129) / 16 - 4, from -4 to +4,
            // clamped to 1..254 so they never become pure. For 128 at x 100 the shift is 6 - 4 =
            // 2, giving 130.
            return static_cast<std::uint8_t>(v == 0 || v == 255 ? v : std::clamp<int>(v + (x % 129) / 16 - 4, 1, 254));
          };
          page.Set(Page::kPage, x, y, ramp(p.r), ramp(p.g), ramp(p.b));
        }
      }
      const auto records = Run(page);
      ASSERT_EQ(Letters(records), "SK");
      // records[1] is the black plane, right after the settings record.
      EXPECT_EQ(digest::Fnv1a64(records[1].payload), c.digest)
          << "ditherAdjust " << c.ditherAdjust[0] << "," << c.ditherAdjust[1] << "," << c.ditherAdjust[2]
          << (bgr ? " blue-green-red" : " red-green-blue");
    }
  }
}

TEST_F(Compose, EmptyPlanesAreLeftOutButTheOverlayIsAlwaysWritten) {
  // Colour, black and overlay with security erase, over a page that starts white.
  dm_.front.printMode = 19;
  dm_.front.uvMode = 16;
  dm_.front.securityErase = 1;
  Page page(false);
  EXPECT_EQ(Letters(Run(page)), "SO");  // white page: no colour, no black, no security
  // A dot only just off white gives colour planes but no black, and with no black there is no
  // security plane either.
  page.Set(Page::kPage, 5, 5, 254, 255, 255);
  EXPECT_EQ(Letters(Run(page)), "SYMCO");
}

// Neither case writes even the settings record.
TEST_F(Compose, ASideModeOfZeroOrAFailedJobWritesNothing) {
  Page page(false);
  page.Set(Page::kPage, 5, 5, 0, 0, 0);
  dm_.job.sideMode = spool::kSideModeNoPrinting;
  EXPECT_EQ(Letters(Run(page)), "");
  dm_.job.sideMode = spool::kSideModeOneSide;
  dm_.job.jobFailed = 1;
  EXPECT_EQ(Letters(Run(page)), "");
}

TEST_F(Compose, AMissingLookUpTableGivesOneFileErrorAndStopsTheJob) {
  const std::u16string path = u"C:\\Tables\\missing.lut";
  // Table 3 is chosen, and its path names a file that does not exist.
  dm_.lut.lutEnabled = 1;
  dm_.lut.lutIndex = 3;
  std::copy(path.begin(), path.end(), dm_.lut.lutPaths[3].begin());
  Page page(false);
  page.Set(Page::kPage, 5, 5, 10, 20, 30);
  const auto records = Run(page, 1);
  // Settings, then one file-error record where the planes would have been.
  ASSERT_EQ(Letters(records), "SF");
  // The report is read from the first kFileErrorReportSize bytes of that record's payload.
  const auto report = spool::DecodeFileErrorReport(std::span<const std::uint8_t, spool::kFileErrorReportSize>(
      records[1].payload.data(), spool::kFileErrorReportSize));
  EXPECT_EQ(report.errorCode, spool::ERR_LUT_OPEN);
  EXPECT_EQ(report.path, path);
  // The failure stays in the devmode, so the job's next page writes nothing at all.
  EXPECT_EQ(dm_.job.jobFailed, 1);
  EXPECT_EQ(Letters(Run(page, 2)), "");
}

// An index outside the table's 16 entries selects no table: the page is
// composed as without one, with no file error, and the job goes on.
TEST_F(Compose, ALookUpTableIndexOutsideTheEntriesMeansNoTable) {
  Page page(false);
  page.Set(Page::kPage, 5, 5, 10, 20, 30);
  const auto withoutTable = Run(page, 1);
  ASSERT_EQ(Letters(withoutTable), "SYMC");
  dm_.lut.lutEnabled = 1;
  // Every entry names a missing file, so selecting any entry would give a file error instead of
  // SYMC.
  for (auto& path : dm_.lut.lutPaths) std::ranges::copy(std::u16string_view(u"C:\\Tables\\missing.lut"), path.begin());
  // Indexes below 0, at and past the 16 entries, and the lowest LONG.
  for (const LONG index : {-1, -2, 16, 17, 1000, std::numeric_limits<LONG>::min()}) {
    dm_.lut.lutIndex = index;
    const auto records = Run(page, 2);
    ASSERT_EQ(Letters(records), "SYMC") << index;
    // The planes must match those of the run without a table, byte for byte.
    for (std::size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].payload, withoutTable[i].payload) << index;
    EXPECT_EQ(dm_.job.jobFailed, 0) << index;
  }
}

TEST_F(Compose, APortraitPagesTopLeftPixelLandsInTheLastRow) {
  dm_.job.orientation = kPortrait;
  for (const bool bgr : {false, true}) {
    Page page(true, bgr);
    // 255, 255, 0 has no blue, so only yellow ink is needed.
    page.Set(Page::kPage, 0, 0, 255, 255, 0);  // yellow ink only
    const auto records = Run(page);
    ASSERT_EQ(Letters(records), "SYMC") << bgr;
    // The portrait pixel (x, y) lands at plane row 663 - x, column y, so (0, 0) is row 663, column
    // 0.
    const std::size_t dot = 663 * kPlaneRowBytes + 0;
    // Records 1 to 3 are yellow, magenta and cyan.
    EXPECT_EQ(records[1].payload[dot], 255) << bgr;  // yellow
    EXPECT_EQ(records[2].payload[dot], 0) << bgr;
    EXPECT_EQ(records[3].payload[dot], 0) << bgr;
    // That dot is the only inked byte of the whole yellow plane.
    EXPECT_EQ(std::count(records[1].payload.begin(), records[1].payload.end(), 0), kPlaneBytes - 1);
  }
}

// A portrait page gives the planes of the same picture turned a quarter
// turn into a landscape page, every slice read (black text over colour,
// overlay text), in both pixel orders.
TEST_F(Compose, APortraitPageGivesThePlanesOfItsTurnedLandscapePage) {
  // Settings under which both pages give S, Y, M, C, K and O, so that every plane can be compared.
  dm_.front.printMode = 19;
  dm_.front.resinKUse = 17;
  dm_.front.uvMode = 17;
  for (const bool bgr : {false, true}) {
    Page portrait(true, bgr), landscape(false, bgr);
    std::uint32_t seed = 7;
    // xorshift32 restarted from 7 for each pixel order, so both orders paint the same picture.
    const auto next = [&] {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      return seed;
    };
    for (LONG y = 0; y < portrait.height; ++y) {
      for (LONG x = 0; x < portrait.width; ++x) {
        // Paints a portrait pixel and its landscape twin: portrait (10, 5) goes to landscape (5,
        // 653), which the plane mapping sends to the same byte, row 653 column 5.
        const auto set = [&](Page::Which slice, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
          portrait.Set(slice, x, y, r, g, b);
          landscape.Set(slice, y, 663 - x, r, g, b);  // the quarter turn of the plane mapping
        };
        const std::uint32_t v = next();
        // About one pixel in seven is black on the page and in the black-text slice, a third of
        // those with colour under the text; the rest get a random colour.
        if (v % 7 == 0) {
          set(Page::kPage, 0, 0, 0);
          set(Page::kBlackText, 0, 0, 0);
          if (v % 3 == 0) set(Page::kUnderText, static_cast<std::uint8_t>(v >> 8), 40, static_cast<std::uint8_t>(v >> 16));
        } else {
          set(Page::kPage, static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
              static_cast<std::uint8_t>(v >> 24));
        }
        // About one pixel in eleven also carries overlay text.
        if (v % 11 == 0) set(Page::kOverlayText, 1, 1, 1);
      }
    }
    dm_.job.orientation = kPortrait;
    const auto fromPortrait = Run(portrait);
    dm_.job.orientation = kLandscape;
    const auto fromLandscape = Run(landscape);
    ASSERT_EQ(Letters(fromPortrait), "SYMCKO") << bgr;
    ASSERT_EQ(Letters(fromLandscape), "SYMCKO") << bgr;
    // Plane i of each run must match; the letter names the plane in a failure message.
    for (std::size_t i = 1; i < fromPortrait.size(); ++i) {
      EXPECT_TRUE(fromPortrait[i].payload == fromLandscape[i].payload) << Letters(fromPortrait)[i] << " " << bgr;
    }
  }
}

TEST_F(Compose, ASurfaceOfTheOtherShapeIsReadWithinItsBounds) {
  dm_.job.orientation = kPortrait;  // as changed after the surface was made
  Page page(false);
  // The far corner of a landscape-shaped surface, which the portrait mapping would send to row 663
  // - 1035.
  page.Set(Page::kPage, 1035, 663, 255, 255, 0);
  const auto records = Run(page);
  ASSERT_EQ(Letters(records), "SYMC");
  // The last plane byte, row 663, column 1035, is where that pixel lands when the surface is read
  // by its own shape.
  EXPECT_EQ(records[1].payload[kPlaneBytes - 1], 255);
}

// The 180-degree rule and the overlay record's parameter.
struct TurnCase {
  // Orientation, side and rotate180 in; then whether the planes must come out turned 180 degrees,
  // and the expected overlay parameter.
  DWORD orientation;
  bool back;
  DWORD rotate180;
  bool turned;
  std::uint32_t parameter;  // with macAddressPosition 1 and uvFilmPanels 2
};

// Reuses the Compose fixture and its Run with one TurnCase per instance.
class Turn : public Compose, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turn, TurnsTheSidesPlanesAndSetsTheOverlayPosition) {
  const TurnCase& c = GetParam();
  dm_.job.orientation = c.orientation;
  // Both sides are printed, so page 2 of the job is the back.
  dm_.job.sideMode = spool::kSideModeBothSides;
  settings::SideSettings& side = c.back ? dm_.back : dm_.front;
  (c.back ? dm_.front : dm_.back).printMode = 1;
  side.printMode = 19;
  side.uvMode = 17;
  side.resinKUse = 32;
  side.rotate180 = c.rotate180;
  side.macAddressPosition = 1;
  dm_.overlay.uvFilmPanels = 2;
  Page page(c.orientation == kPortrait);
  // A black dot and an overlay-text dot at pixel (0, 0), giving K and O one known inked byte each.
  page.Set(Page::kPage, 0, 0, 0, 0, 0);
  page.Set(Page::kOverlayText, 0, 0, 1, 1, 1);
  const auto records = Run(page, c.back ? 2 : 1);
  ASSERT_EQ(Letters(records), "SKO");
  // Where pixel (0, 0) lands unturned: row 663, column 0 in portrait; byte 0 in landscape.
  const std::size_t unturned = c.orientation == kPortrait ? 663 * kPlaneRowBytes : 0;
  // A 180-degree turn sends byte i to kPlaneBytes - 1 - i, so a turned landscape page has its dot
  // in the last byte.
  const std::size_t dot = c.turned ? kPlaneBytes - 1 - unturned : unturned;
  EXPECT_EQ(records[1].payload[dot], 255);
  EXPECT_EQ(records[2].payload[dot], 255);
  EXPECT_EQ(records[2].parameter, c.parameter);
}

// Portrait pages turn when rotate180 is 1, on either side, as does a landscape front; a landscape
// back turns when it is 0. The parameter's high byte is 2 when turned and 1 when not.
INSTANTIATE_TEST_SUITE_P(Rule, Turn,
                         ::testing::Values(TurnCase{kPortrait, false, 0, false, 0x0101},
                                           TurnCase{kPortrait, false, 1, true, 0x0201},
                                           TurnCase{kPortrait, true, 0, false, 0x0101},
                                           TurnCase{kPortrait, true, 1, true, 0x0201},
                                           TurnCase{kLandscape, false, 0, false, 0x0101},
                                           TurnCase{kLandscape, false, 1, true, 0x0201},
                                           TurnCase{kLandscape, true, 0, true, 0x0201},
                                           TurnCase{kLandscape, true, 1, false, 0x0101}));

// The low byte follows uvFilmPanels (1 gives 0 here, 2 gives 1 in Turn, 3 gives 2 below). The high
// byte is macAddressPosition when the last argument is false, while true gives position 2 as 1,
// just as Turn's turned cases give position 1 as 2.
TEST(OverlayParameter, CarriesTheFilmPanelsAndThePosition) {
  settings::OverlaySettings overlay;
  settings::SideSettings side;
  overlay.uvFilmPanels = 1;
  side.macAddressPosition = 2;
  EXPECT_EQ(OverlayRecordParameter(overlay, side, false), 0x0200u);
  overlay.uvFilmPanels = 3;
  EXPECT_EQ(OverlayRecordParameter(overlay, side, true), 0x0102u);
}

}  // namespace
}  // namespace zk::graphics
