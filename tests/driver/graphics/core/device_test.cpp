// A device of the driver on a printer of the spooler stand-in: what it
// reports to GDI, its surface, its fonts and its escapes.
#include <algorithm>
#include <array>

#include "driver/graphics/core/drv_functions.h"
#include "driver/graphics/core/surface.h"
#include "driver_fixture.h"
#include "platform/osversion/osversion.h"

namespace zk::graphics::test {
namespace {

// One page geometry: orientation and the fixed-page-size switch go in; the GDIINFO sizes in dots
// and millimetres and the surface's row stride in bytes are expected out.
struct PageCase {
  const char* name;
  DWORD orientation;
  BYTE fixedPageSize;
  ULONG horzRes, vertRes;  // dots
  ULONG horzSize, vertSize;  // mm
  LONG stride;
};

class PageAndSurface : public DriverTest, public ::testing::WithParamInterface<PageCase> {};

// The device reports one page to GDI, but its 24-bit surface is five pages tall and laid out
// top-down, so pvScan0 equals pvBits. The test then draws nothing: it opens a page, checks the
// slices, and sends the page again.
TEST_P(PageAndSurface, ReportedToGdiAndBuiltAsFiveSlices) {
  const PageCase& c = GetParam();
  auto settings = DefaultSettings();
  settings->devmode.options.orientation = c.orientation;
  settings->devmode.job.fixedPageSize = c.fixedPageSize;
  UsePrinter(*settings);

  Device device(table_, printer_);
  // A null dhpdev stops the test here, before any GDIINFO field is read.
  ASSERT_NE(device.Dhpdev(), nullptr);
  const GDIINFO& g = device.Gdi();
  EXPECT_EQ(g.ulVersion, 0x400u);
  EXPECT_EQ(g.ulTechnology, DT_RASPRINTER);
  EXPECT_EQ(g.ulHorzRes, c.horzRes);
  EXPECT_EQ(g.ulVertRes, c.vertRes);
  EXPECT_EQ(g.ulHorzSize, c.horzSize);
  EXPECT_EQ(g.ulVertSize, c.vertSize);
  EXPECT_EQ(g.szlPhysSize.cx, static_cast<LONG>(c.horzRes));
  EXPECT_EQ(g.szlPhysSize.cy, static_cast<LONG>(c.vertRes));
  EXPECT_EQ(g.ptlPhysOffset.x, 0);
  EXPECT_EQ(g.ptlPhysOffset.y, 0);
  EXPECT_EQ(g.cBitsPixel, 24u);
  EXPECT_EQ(g.cPlanes, 1u);
  EXPECT_EQ(g.ulNumColors, 0xFFFFFFu);
  EXPECT_EQ(g.ulLogPixelsX, 300u);
  EXPECT_EQ(g.ulLogPixelsY, 300u);
  EXPECT_EQ(g.ulAspectX, 300u);
  EXPECT_EQ(g.ulAspectY, 300u);
  // For 300 by 300 dpi the diagonal aspect is 300 * sqrt(2), about 424.26, reported as 424.
  EXPECT_EQ(g.ulAspectXY, 424u);
  EXPECT_EQ(g.xStyleStep, 1);
  EXPECT_EQ(g.yStyleStep, 1);
  EXPECT_EQ(g.denStyleStep, 6);
  EXPECT_EQ(g.ulHTOutputFormat, HT_FORMAT_24BPP);
  EXPECT_EQ(g.flHTFlags, HT_FLAG_HAS_BLACK_DYE);
  EXPECT_EQ(g.ulHTPatternSize, 7u);  // the model's DEVHTINFO
  EXPECT_EQ(g.ciDevice.Red.x, 6810);
  EXPECT_EQ(g.ciDevice.MagentaInYellowDye, 248);
  EXPECT_EQ(g.ulVRefresh, 0u);
  EXPECT_EQ(g.pHTPatA, nullptr);

  // EnableSurface has to succeed before SurfaceObject gives a surface to read, hence the assert.
  ASSERT_TRUE(device.EnableSurface());
  const SURFOBJ* so = device.SurfaceObject();
  EXPECT_EQ(so->iBitmapFormat, BMF_24BPP);
  EXPECT_EQ(so->sizlBitmap.cx, static_cast<LONG>(c.horzRes));
  EXPECT_EQ(so->sizlBitmap.cy, static_cast<LONG>(5 * c.vertRes));
  EXPECT_EQ(so->lDelta, c.stride);  // top-down
  EXPECT_EQ(so->pvScan0, so->pvBits);
  EXPECT_EQ(gdi::SurfaceHooks(device.Surface()), 0x3A5FFu);

  device.StartDoc();
  device.StartPage();
  const auto* bits = static_cast<const std::uint8_t*>(so->pvBits);
  // After StartPage every byte of all five slices is 255, not only the page the application draws
  // on.
  EXPECT_TRUE(std::all_of(bits, bits + so->cjBits, [](std::uint8_t b) { return b == 255; }));
  // The overlay-text slice is stride * vertRes bytes, for example 1992 * 1036 in portrait. Its end
  // equals the end of the bitmap, so it is the bottom fifth of the surface.
  const auto slice = SliceBytes(device.Pdev(), Slice::OverlayTextSlice);
  EXPECT_EQ(slice.size(), static_cast<std::size_t>(c.stride) * c.vertRes);
  EXPECT_EQ(slice.data() + slice.size(), bits + so->cjBits);
  device.SendPage();
  device.EndDoc();
}

// With fixed page size 1 the page is 664 by 1036 dots; with 0 it is taken from the paper size and
// comes out 3 dots smaller each way. The stride is 3 bytes a dot rounded up to a multiple of 4:
// 661 * 3 = 1983 becomes 1984, and 1033 * 3 = 3099 becomes 3100. The lambda names each
// instantiation after its case.
INSTANTIATE_TEST_SUITE_P(Orientations, PageAndSurface,
                         ::testing::Values(PageCase{"Portrait", 1, 1, 664, 1036, 56, 87, 1992},
                                           PageCase{"Landscape", 2, 1, 1036, 664, 87, 56, 3108},
                                           PageCase{"PortraitFromPaperSize", 1, 0, 661, 1033, 56, 87, 1984},
                                           PageCase{"LandscapeFromPaperSize", 2, 0, 1033, 661, 87, 56, 3100}),
                         [](const auto& test) { return std::string(test.param.name); });

class ColourModes : public DriverTest, public ::testing::WithParamInterface<DWORD> {};

// Modes 0 and 1 still get a PDEV, but EnableSurface fails and sets ERROR_NOT_ENOUGH_MEMORY. The
// last error is cleared first so that a leftover value cannot pass the check.
TEST_P(ColourModes, OnlyColourModesTwoAndThreeGetASurface) {
  auto settings = DefaultSettings();
  settings->devmode.options.colorMode = GetParam();
  UsePrinter(*settings);
  Device device(table_, printer_);
  ASSERT_NE(device.Dhpdev(), nullptr);
  const bool colour = GetParam() >= 2;
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(device.EnableSurface(), colour);
  if (!colour) {
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ColourModes, ::testing::Values(0u, 1u, 2u, 3u));

TEST_F(DriverTest, DevInfoCarriesTheDefaultFontsAndThePalette) {
  UsePrinter();
  Device device(table_, printer_);
  ASSERT_NE(device.Dhpdev(), nullptr);
  const DEVINFO& d = device.DevInfo();
  EXPECT_EQ(d.flGraphicsCaps, 0x201Du);  // a sysroot's Windows is newer than Vista
  EXPECT_EQ(d.cFonts, 0u);
  EXPECT_EQ(d.iDitherFormat, BMF_24BPP);
  EXPECT_NE(d.hpalDefault, nullptr);
  EXPECT_EQ(d.flGraphicsCaps2, 0u);

  // All three fonts share height -42, normal weight and the same precisions. The default font uses
  // SHIFTJIS_CHARSET; the variable and fixed ANSI fonts use ANSI_CHARSET with Helvetica and
  // Courier.
  const LOGFONTW* fonts[] = {&d.lfDefaultFont, &d.lfAnsiVarFont, &d.lfAnsiFixFont};
  const std::u16string faces[] = {u"\uFF2D\uFF33 \u660E\u671D", u"Helvetica", u"Courier"};
  const BYTE charSets[] = {SHIFTJIS_CHARSET, ANSI_CHARSET, ANSI_CHARSET};
  const BYTE pitches[] = {0x11, 0x22, 0x31};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fonts[i]->lfHeight, -42);
    EXPECT_EQ(fonts[i]->lfWeight, FW_NORMAL);
    EXPECT_EQ(fonts[i]->lfCharSet, charSets[i]);
    EXPECT_EQ(fonts[i]->lfPitchAndFamily, pitches[i]);
    EXPECT_EQ(fonts[i]->lfOutPrecision, 2);
    EXPECT_EQ(fonts[i]->lfClipPrecision, 1);
    EXPECT_EQ(std::u16string(fonts[i]->lfFaceName), faces[i]);
  }
  EXPECT_TRUE(device.PatternsCleared());
}

TEST_F(DriverTest, BeforeVistaDevInfoLeavesOutCurvesAndFills) {
  // With the version set to 5.1, flGraphicsCaps drops from 0x201D to 0x2010, so bits 0x01, 0x04
  // and 0x08 are no longer reported.
  ASSERT_TRUE(os::SetOsVersion({.major = 5, .minor = 1, .build = 2600}));
  UsePrinter();
  Device device(table_, printer_);
  ASSERT_NE(device.Dhpdev(), nullptr);
  EXPECT_EQ(device.DevInfo().flGraphicsCaps, 0x2010u);
}

// The GDIINFO buffer is larger than GDIINFO, and the DEVINFO buffer is 40 bytes followed by 8
// guard bytes filled with 0xCC. The driver fills the leading part of each, zeroes the rest of the
// GDIINFO buffer, and leaves the guard bytes alone.
TEST_F(DriverTest, CallerBuffersAreZeroedOverTheirSizeAndGetTheLeadingPart) {
  UsePrinter();
  std::vector<std::uint8_t> gdi(400, 0xCC);
  std::vector<std::uint8_t> devInfo(40, 0xCC);
  std::vector<std::uint8_t> beyond(8, 0xCC);
  devInfo.insert(devInfo.end(), beyond.begin(), beyond.end());
  const DHPDEV dhpdev = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, 400, reinterpret_cast<ULONG*>(gdi.data()), 40,
                                      reinterpret_cast<DEVINFO*>(devInfo.data()), nullptr, nullptr, printer_);
  ASSERT_NE(dhpdev, nullptr);
  EXPECT_EQ(le::Load<ULONG>(gdi, 0), 0x400u);
  EXPECT_TRUE(std::all_of(gdi.begin() + sizeof(GDIINFO), gdi.end(), [](auto b) { return b == 0; }));
  // The first ULONG of DEVINFO is flGraphicsCaps, so the same 0x201D appears as in the test above.
  EXPECT_EQ(le::Load<ULONG>(devInfo, 0), 0x201Du);
  EXPECT_TRUE(std::all_of(devInfo.begin() + 40, devInfo.end(), [](auto b) { return b == 0xCC; }));
  DrvDisablePDEV(dhpdev);
}

TEST_F(DriverTest, ADeviceNeedsAPrinterItCanName) {
  UsePrinter();
  SetLastError(ERROR_SUCCESS);
  // This handle value was never opened by UsePrinter, so the driver cannot name a printer and
  // DrvEnablePDEV returns null.
  EXPECT_EQ(DrvEnablePDEV(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
                          reinterpret_cast<HANDLE>(std::uintptr_t{0x7FFF0})),
            nullptr);
}

TEST_F(DriverTest, TheApplicationsDeviceModeIsMergedIn) {
  UsePrinter();
  auto app = DefaultSettings();
  app->devmode.options.orientation = 1;
  app->devmode.pub.dmOrientation = 1;
  const auto bytes = settings::EncodeDriverSettingsRecord(*app);
  // The application's device mode is the first kPrivateDevmodeSize bytes of an encoded settings
  // record.
  const Bytes devmode(bytes.begin(), bytes.begin() + settings::kPrivateDevmodeSize);
  Device device(table_, printer_, &devmode);
  ASSERT_NE(device.Dhpdev(), nullptr);
  // An orientation of 1 gives the portrait width of 664. The output and printer names still come
  // from the printer, not from the device mode.
  EXPECT_EQ(device.Gdi().ulHorzRes, 664u);
  EXPECT_EQ(device.Pdev().outputName, u"FILE:");
  EXPECT_EQ(device.Pdev().printerName, kPrinterName);
}

TEST_F(DriverTest, FontQueriesAnswerThatTheDeviceHasNoFonts) {
  UsePrinter();
  Device device(table_, printer_);
  ASSERT_NE(device.Dhpdev(), nullptr);
  // A device without fonts asks for glyph bits and answers every font query with null, or -1 for
  // the data query.
  EXPECT_EQ(DrvGetGlyphMode(device.Dhpdev(), nullptr), FO_GLYPHBITS);
  EXPECT_EQ(DrvQueryFont(device.Dhpdev(), 0, 1, nullptr), nullptr);
  EXPECT_EQ(DrvQueryFontTree(device.Dhpdev(), 0, 1, 0, nullptr), nullptr);
  EXPECT_EQ(DrvQueryFontData(device.Dhpdev(), nullptr, 0, 0, nullptr, nullptr, 0), -1);
}

// --- Escapes --------------------------------------------------------------------

class Escapes : public DriverTest {
 protected:
  void SetUp() override {
    UsePrinter();
    device_ = std::make_unique<Device>(table_, printer_);
    // Each escape test needs an enabled surface, because DrvEscape is called on the device's
    // SURFOBJ.
    ASSERT_TRUE(device_->EnableSurface());
  }
  void TearDown() override {
    device_.reset();
    DriverTest::TearDown();
  }
  // Calls escape 8 with the escape to ask about stored little-endian in a 4-byte buffer.
  // inputBytes can shorten what DrvEscape is told it has: with 2 it sees only the low 16 bits,
  // which still hold 17, and with 1 it sees too little to name any escape.
  ULONG Query(ULONG escape, ULONG inputBytes = 4) {
    std::array<std::uint8_t, 4> in{};
    le::Store<DWORD>(in, 0, escape);
    return DrvEscape(device_->SurfaceObject(), 8, inputBytes, in.data(), 0, nullptr);
  }
  std::unique_ptr<Device> device_;
};

TEST_F(Escapes, TheQueryAnswersForItselfAndTheCopyCount) {
  // Escapes 8 and 17 are answered as supported; 19, 20 and unknown numbers are not, and neither is
  // a null input.
  EXPECT_EQ(Query(8), 1u);
  EXPECT_EQ(Query(17), 1u);
  EXPECT_EQ(Query(17, 2), 1u);  // the escape asked about is the first 16-bit word
  EXPECT_EQ(Query(19), 0u);
  EXPECT_EQ(Query(20), 0u);
  EXPECT_EQ(Query(4711), 0u);
  EXPECT_EQ(Query(17, 1), 0u);  // too short: no escape asked about
  EXPECT_EQ(DrvEscape(device_->SurfaceObject(), 8, 4, nullptr, 0, nullptr), 0u);
}

// Escape 17 sets the copy count: the derived count becomes 25 and is echoed into the 4-byte
// output, while the settings record's copies stays at 1.
TEST_F(Escapes, SetCopyCountStoresTheDevicesCountAndReportsIt) {
  std::array<std::uint8_t, 4> in{};
  std::array<std::uint8_t, 4> out{};
  le::Store<DWORD>(in, 0, 25);
  EXPECT_EQ(DrvEscape(device_->SurfaceObject(), 17, 4, in.data(), 4, out.data()), 1u);
  EXPECT_EQ(le::Load<DWORD>(out, 0), 25u);
  EXPECT_EQ(device_->Pdev().derived.copies, 25u);
  EXPECT_EQ(device_->Pdev().settings.devmode.options.copies, 1u);  // the job's own count stays

  // A short input counts as none: the count stays and is reported.
  out.fill(0);
  EXPECT_EQ(DrvEscape(device_->SurfaceObject(), 17, 3, in.data(), 4, out.data()), 1u);
  EXPECT_EQ(le::Load<DWORD>(out, 0), 25u);

  // A short output is not written.
  std::array<std::uint8_t, 4> shortOut{0xAA, 0xAA, 0xAA, 0xAA};
  le::Store<DWORD>(in, 0, 3);
  EXPECT_EQ(DrvEscape(device_->SurfaceObject(), 17, 4, in.data(), 3, shortOut.data()), 1u);
  EXPECT_EQ(shortOut, (std::array<std::uint8_t, 4>{0xAA, 0xAA, 0xAA, 0xAA}));
  // The new count of 3 takes effect even though the 3-byte output was too short to report it.
  EXPECT_EQ(device_->Pdev().derived.copies, 3u);
}

// Escapes other than 8 and 17 return 0 even when given an 8-byte input.
TEST_F(Escapes, OtherEscapesAreNotSupported) {
  std::array<std::uint8_t, 8> in{};
  EXPECT_EQ(DrvEscape(device_->SurfaceObject(), 19, 8, in.data(), 0, nullptr), 0u);
  EXPECT_EQ(DrvEscape(device_->SurfaceObject(), 20, 8, in.data(), 0, nullptr), 0u);
  EXPECT_EQ(DrvEscape(device_->SurfaceObject(), 12345, 8, in.data(), 0, nullptr), 0u);
}

}  // namespace
}  // namespace zk::graphics::test
