// The two pixel orders of the surface (colour kind 2: red, green, blue; 3:
// blue, green, red) print the same card: an application draws through a DC
// on the card printer whose driver is the graphics driver, installed into the
// test's sysroot, and the planes of the job's stream are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "driver_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/sysroot/sysroot.h"

namespace zk::graphics::test {
namespace {

using Rt = spool::SpoolRecordType;
using Planes = std::map<Rt, Bytes>;

constexpr COLORREF kOverlayText = RGB(200, 0, 0);  // red and blue differ
constexpr COLORREF kFill = RGB(30, 120, 210);
constexpr COLORREF kOtherText = RGB(0, 90, 40);

class ColourOrder : public DriverTest {
 protected:
  void SetUp() override { InstallGraphicsDriver(); }

  // Prints one front page: a filled rectangle, text in the side's overlay
  // text colour over it and beside it, and other coloured text.
  Planes Print(bool blueGreenRed, bool overlayText = true) {
    auto settings = DefaultSettings();
    settings::PrivateDevmode& dm = settings->devmode;
    dm.options.colorMode = 2;
    dm.options.optionWord2 = blueGreenRed ? 1 : 0;
    dm.job.sideMode = spool::kSideModeOneSide;
    dm.front.printMode = 17;  // YMC and the overlay panel
    dm.front.uvMode = 17;     // overlay from text of the overlay colour
    dm.front.uvTextColor = kOverlayText;
    AddCardPrinter({.settings = settings.get()});

    const HDC dc = CreateDCW(nullptr, kPrinterName.data(), nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    if (dc == nullptr) return {};
    const DOCINFOW doc{sizeof(DOCINFOW), u"Colour order", nullptr, nullptr, 0};
    const INT job = StartDocW(dc, &doc);
    EXPECT_GT(job, 0);
    EXPECT_GT(StartPage(dc), 0);
    const HBRUSH brush = CreateSolidBrush(kFill);
    const RECT fill{40, 40, 500, 300};
    EXPECT_NE(FillRect(dc, &fill, brush), 0);
    const HFONT font = CreateFontW(-60, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kOverlayText);
    if (overlayText) {
      EXPECT_TRUE(TextOutW(dc, 60, 100, u"UV 42", 5));
      EXPECT_TRUE(TextOutW(dc, 600, 100, u"UV", 2));
    }
    SetTextColor(dc, kOtherText);
    EXPECT_TRUE(TextOutW(dc, 60, 400, u"Colour", 6));
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    DeleteObject(font);
    DeleteObject(brush);

    Planes planes;
    spool::ReadSpoolStream(SpoolFileOf(static_cast<DWORD>(job)), [&](const spool::SpoolRecordView& r) {
      const auto* info = spool::FindSpoolRecordType(r.header.type);
      if (info != nullptr && info->kind == spool::RecordKind::kPlane) {
        planes[r.header.type] = Bytes(r.payload.begin(), r.payload.end());
      }
    });
    EXPECT_EQ(spooler::DeletePrinter(kPrinterName), ERROR_SUCCESS);
    return planes;
  }

  static std::size_t Inked(const Bytes& plane) {
    return plane.size() - static_cast<std::size_t>(std::count(plane.begin(), plane.end(), 0));
  }
};

TEST_F(ColourOrder, BlueGreenRedPrintsWhatRedGreenBluePrints) {
  const Planes rgb = Print(false);
  const Planes bgr = Print(true);
  for (const Rt type : {Rt::REC_PLANE_Y, Rt::REC_PLANE_M, Rt::REC_PLANE_C, Rt::REC_PLANE_OVERLAY}) {
    ASSERT_TRUE(rgb.contains(type) && bgr.contains(type)) << static_cast<int>(type);
    EXPECT_GT(Inked(rgb.at(type)), 0u) << static_cast<int>(type);
    EXPECT_TRUE(bgr.at(type) == rgb.at(type)) << "plane " << static_cast<int>(type) << " differs";
  }
  // The overlay-colour text went into the overlay panel and left the colour
  // planes as they are without it.
  EXPECT_GT(Inked(rgb.at(Rt::REC_PLANE_OVERLAY)), 500u);
  const Planes withoutText = Print(true, false);
  for (const Rt type : {Rt::REC_PLANE_Y, Rt::REC_PLANE_M, Rt::REC_PLANE_C}) {
    ASSERT_TRUE(withoutText.contains(type)) << static_cast<int>(type);
    EXPECT_TRUE(bgr.at(type) == withoutText.at(type)) << "plane " << static_cast<int>(type) << " shows the text";
  }
  EXPECT_EQ(Inked(withoutText.at(Rt::REC_PLANE_OVERLAY)), 0u);
}

}  // namespace
}  // namespace zk::graphics::test
