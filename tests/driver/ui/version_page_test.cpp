// The Version page's picture of the printer: the module's bitmap 204, drawn
// by the page into its owner-drawn button 3301, centred, pixel for pixel.
#include "driver/ui/page_controls.h"
#include "platform/windows/bmp_frame.h"
#include "platform/windows/images.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/window_info.h"
#include "tests/driver/ui/sheet_fixture.h"
#include "tests/platform/windows/picture_pixels.h"

#include <algorithm>

namespace zk::ui::test {
namespace {

class VersionPageTest : public SheetTest {};

TEST_F(VersionPageTest, ThePrintersPictureIsDrawnCentredInItsButton) {
  // Reads the raw bytes of bitmap resource kVersionBitmap from the module loaded by the fixture;
  // an empty result means the resource was not found, and the test stops there.
  const auto bytes = windows::ImageResourceBytes(reinterpret_cast<HINSTANCE>(module_),
                                                 static_cast<UINT>(IMAGE_BITMAP), kVersionBitmap);
  ASSERT_FALSE(bytes.empty());
  const auto bitmap = windows::DecodeBmp(bytes);
  ASSERT_TRUE(bitmap);

  AddPrinter();
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND page = ShowPage(sheet, kVersionTab);
  ASSERT_NE(page, nullptr);
  const auto picture = windows::RenderDialog(sheet);
  ASSERT_TRUE(picture);
  // ShownParts pairs each shown window of the sheet with its origin. The page's entry gives the
  // offset that turns its layout coordinates into coordinates in the rendered picture. If the page
  // is not listed, origin keeps its default value.
  windows::ClientOrigin origin;
  for (const auto& [part, at] : windows::ShownParts(sheet)) {
    if (part == page) origin = at;
  }
  const auto layout = windows::LayoutOf(page);
  ASSERT_TRUE(layout);
  const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                 [](const DialogItem& i) { return i.id == version::kPicture; });
  ASSERT_NE(item, layout->items.end());
  const auto box = windows::ItemRect(*item, origin);
  // The bitmap must fit inside the button. Otherwise the halved surplus below would be negative
  // and the picture would be placed outside the box.
  ASSERT_LE(bitmap->width, box.right - box.left);
  ASSERT_LE(bitmap->height, box.bottom - box.top);
  // Integer halving rounds the surplus down. For example, a 101-pixel-wide box holding a 60-pixel
  // bitmap gives a surplus of 41, so the bitmap starts 20 pixels in.
  const int left = box.left + (box.right - box.left - bitmap->width) / 2;
  const int top = box.top + (box.bottom - box.top - bitmap->height) / 2;
  // All mismatches are counted rather than stopping at the first, so a failure reports how many
  // pixels differ.
  int differing = 0;
  for (int y = 0; y < bitmap->height; ++y) {
    for (int x = 0; x < bitmap->width; ++x) {
      // The decoded pixels are row-major at 4 bytes each. With width 10, the pixel at x=3, y=2
      // starts at byte (2*10+3)*4 = 92.
      const std::uint8_t* p = bitmap->rgba.data() + (static_cast<std::size_t>(y) * bitmap->width + x) * 4;
      // Packs the first three bytes of the pixel, lowest byte first, and drops the fourth, so only
      // colour is compared with PixelAt and transparency is not.
      const std::uint32_t expected = p[0] | (p[1] << 8) | (p[2] << 16);
      if (zk::test::PixelAt(*picture, left + x, top + y) != expected) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(Close(sheet, IDCANCEL), CPSUI_CANCEL);
}

}  // namespace
}  // namespace zk::ui::test
