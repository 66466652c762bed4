// Memory DCs and the objects selected into DCs.
#include "platform/gdi/dc.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 24-bit BI_RGB header with no colour table; a negative height makes the rows top-down.
BITMAPINFO Header24(LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  return info;
}

TEST(MemoryDcTest, DrawsIntoTheSelectedBitmapWithTheEngine) {
  const HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // 4 x 3 at 3 bytes a pixel: rows of 12 bytes with no padding, row 0 first.
  const BITMAPINFO info = Header24(4, -3);  // top-down
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);
  // A new memory DC holds a 1 x 1 bitmap of its own, handed back on select.
  const HGDIOBJ first = SelectObject(dc, bitmap);
  ASSERT_NE(first, nullptr);
  const HBRUSH brush = CreateSolidBrush(RGB(0x11, 0x22, 0x33));
  // Covers x 1 to 2 of row 1 only, since the right and bottom edges are left out.
  const RECT r{1, 1, 3, 2};
  ASSERT_TRUE(FillRect(dc, &r, brush));
  // Rows of 12 bytes, blue first.
  const auto* bytes = static_cast<const BYTE*>(bits);
  // Row 1, pixel 1 begins at 12 + 3: blue, green and red are 0x33, 0x22, 0x11.
  EXPECT_EQ(bytes[12 + 3], 0x33);
  EXPECT_EQ(bytes[12 + 4], 0x22);
  EXPECT_EQ(bytes[12 + 5], 0x11);
  // Pixel 3 of row 1, at 12 + 9, is past the right edge; bytes[3] is in row 0, above the
  // rectangle.
  EXPECT_EQ(bytes[12 + 9], 0x00);
  EXPECT_EQ(bytes[3], 0x00);
  EXPECT_EQ(SelectObject(dc, first), bitmap);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(MemoryDcTest, ABitmapIsInOneDcAtATimeAndOutlivesItsHandleThere) {
  const HDC a = CreateCompatibleDC(nullptr);
  const HDC b = CreateCompatibleDC(nullptr);
  const BITMAPINFO info = Header24(2, 2);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  // 2 x 2 at 3 bytes a pixel pads each 6-byte row to 8, so 16 bytes cover the whole bitmap.
  std::memset(bits, 0xFF, 16);
  ASSERT_NE(SelectObject(a, bitmap), nullptr);
  // Cleared first so the error checked below comes from this call.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // Deleted while selected: the handle goes, the DC keeps drawing from it.
  EXPECT_TRUE(DeleteObject(bitmap));
  // The handle is gone, so selecting it fails even into a DC it was never in.
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  const BITMAPINFO target = Header24(2, 2);
  void* out = nullptr;
  const HBITMAP copy = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &out, nullptr, 0);
  ASSERT_NE(SelectObject(b, copy), nullptr);
  // Drawing from a still reaches the deleted bitmap's 0xFF bytes.
  ASSERT_TRUE(BitBlt(b, 0, 0, 2, 2, a, 0, 0, SRCCOPY));
  EXPECT_EQ(static_cast<const BYTE*>(out)[0], 0xFF);
  EXPECT_TRUE(DeleteDC(a));
  EXPECT_TRUE(DeleteDC(b));
  EXPECT_TRUE(DeleteObject(copy));
}

TEST(MemoryDcTest, StockObjectsStay) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
  // Deleting a stock object reports success, yet the handle keeps working below.
  EXPECT_TRUE(DeleteObject(black));
  const HGDIOBJ previous = SelectObject(dc, black);
  // A new DC starts with the white brush and the black pen, which the first selections hand back.
  EXPECT_EQ(previous, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
  EXPECT_NE(SelectObject(dc, GetStockObject(SYSTEM_FONT)), nullptr);
  // Indexes the implementation has no stock object for give null.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(99), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(MemoryDcTest, AttributesAnswerWithTheirFormerValue) {
  const HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 0)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(SetTextAlign(dc, TA_BASELINE), TA_TOP);
  POINT previous{};
  EXPECT_TRUE(MoveToEx(dc, 5, 6, &previous));
  // The second move hands back the position the first one set.
  EXPECT_TRUE(MoveToEx(dc, 7, 8, &previous));
  EXPECT_EQ(previous.x, 5);
  EXPECT_EQ(previous.y, 6);
  // Without a reference a memory DC answers as a 96-dpi display.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), 1);
  EXPECT_TRUE(DeleteDC(dc));
  // After DeleteDC the handle is dead: setters answer CLR_INVALID and set ERROR_INVALID_HANDLE.
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(MemoryDcTest, RefusedObjects) {
  struct Case {
    const char* name;
    bool made;
  };
  BITMAPINFO sixteen = Header24(2, 2);
  sixteen.bmiHeader.biBitCount = 16;
  BITMAPINFO empty = Header24(0, 2);
  void* bits = nullptr;
  // Each creation runs while the array is built, before any check, and every one must fail.
  const Case cases[] = {
      {"pen style 9", CreatePen(9, 1, 0) != nullptr},
      {"16-bit section",
       CreateDIBSection(nullptr, &sixteen, DIB_RGB_COLORS, &bits, nullptr, 0) != nullptr},
      {"empty section",
       CreateDIBSection(nullptr, &empty, DIB_RGB_COLORS, &bits, nullptr, 0) != nullptr},
      {"palette colours",
       CreateDIBSection(nullptr, &empty, DIB_PAL_COLORS, &bits, nullptr, 0) != nullptr},
      {"8-bit device bitmap", CreateBitmap(2, 2, 1, 8, nullptr) != nullptr},
      {"two planes", CreateBitmap(2, 2, 2, 1, nullptr) != nullptr},
      {"no font", CreateFontIndirectW(nullptr) != nullptr},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.made) << c.name;
  // No failed CreateDIBSection wrote through the out pointer.
  EXPECT_EQ(bits, nullptr);
  // A made-up handle is refused by both DeleteObject and SelectObject.
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x1234)));
  const HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
