/*
 * Paints the wizard's logo from pixels built in memory, one image per build size, and sets the
 * Japanese page font. MakeLogo fills a 24-bit bottom-up image, and DrawLogo picks the image for
 * the current language and stretches it into the owner-drawn item. PageFont makes its font once
 * per page object and hands it to the listed controls until Release.
 */
#include "setup/wizard/wizard_logo.h"

#include "platform/gdi/rop.h"
#include "setup/wizard/setup_app.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zk::setup {
namespace {

// Bitmap 3001: a card on a blue field, bottom-up 24-bit rows padded to
// four bytes, as a resource bitmap's bits are.
struct LogoBitmap {
  BITMAPINFO info{};
  std::vector<std::uint8_t> bits;
};

LogoBitmap MakeLogo(int width, int height) {
  LogoBitmap logo;
  auto& header = logo.info.bmiHeader;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // Rows are padded to a multiple of four bytes: width 101 gives 303 bytes, rounded up to 304.
  const int stride = (width * 3 + 3) & ~3;
  logo.bits.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
  // Example: 120 by 60 gives a card over x 20 to 99 and y 20 to 47, with its dark stripe on y 25
  // to 30.
  const int cardLeft = width / 6, cardRight = width - width / 6;
  const int cardTop = height / 3, cardBottom = height - height / 5;
  for (int y = 0; y < height; ++y) {
    const int row = height - 1 - y;  // bottom-up
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = &logo.bits[static_cast<std::size_t>(row * stride + x * 3)];
      const bool card = x >= cardLeft && x < cardRight && y >= cardTop && y < cardBottom;
      const bool stripe = card && y >= cardTop + (cardBottom - cardTop) / 5 && y < cardTop + (cardBottom - cardTop) * 2 / 5;
      // The background runs from 120 on the top row to 220 on the bottom row, with green at half
      // that and red fixed at 20. The max keeps a one-row image from dividing by zero.
      const auto shade = static_cast<std::uint8_t>(120 + 100 * y / std::max(1, height - 1));
      // Blue, green, red.
      pixel[0] = card ? (stripe ? 40 : 250) : shade;
      pixel[1] = card ? (stripe ? 40 : 250) : static_cast<std::uint8_t>(shade / 2);
      pixel[2] = card ? (stripe ? 40 : 250) : 20;
    }
  }
  return logo;
}

}  // namespace

void DrawLogo(const DRAWITEMSTRUCT& item) {
  const auto& texts = TheApp().Texts();
  // Both images are built on the first call and kept; the current language picks one.
  static const LogoBitmap japanese = MakeLogo(kJapaneseWizard.logoWidth, kJapaneseWizard.logoHeight);
  static const LogoBitmap english = MakeLogo(kEnglishWizard.logoWidth, kEnglishWizard.logoHeight);
  const LogoBitmap& logo = texts.japanese ? japanese : english;
  const int width = logo.info.bmiHeader.biWidth, height = logo.info.bmiHeader.biHeight;
  const int itemWidth = item.rcItem.right - item.rcItem.left, itemHeight = item.rcItem.bottom - item.rcItem.top;
  // The source is always the whole image and the target is clipped to the item, so a smaller item
  // squeezes the logo rather than cropping it.
  StretchDIBits(item.hDC, item.rcItem.left, item.rcItem.top, std::min(width, itemWidth), std::min(height, itemHeight),
                0, 0, width, height, logo.bits.data(), &logo.info, DIB_RGB_COLORS, SRCCOPY);
}

void PageFont::Apply(HWND page, std::initializer_list<int> controls) {
  // Only the Japanese build makes a font, and only once per page object; later calls do nothing.
  if (!TheApp().Texts().japanese || font_ != nullptr) return;
  LOGFONTW face{};
  face.lfHeight = 12;
  const std::u16string_view name = u"MS UI Gothic";
  // The zeroed LOGFONT ends the copied face name with a NUL.
  std::copy(name.begin(), name.end(), face.lfFaceName);
  font_ = CreateFontIndirectW(&face);
  if (font_ == nullptr) return;
  for (int id : controls) {
    if (HWND control = GetDlgItem(page, id)) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
}

// Nulling the handle makes a second call, such as the destructor's, do nothing.
void PageFont::Release() {
  if (font_ != nullptr) DeleteObject(font_);
  font_ = nullptr;
}

}  // namespace zk::setup
