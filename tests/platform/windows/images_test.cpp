// Icons and bitmaps: icon files decoded, the system's icons drawn, images
// loaded from the program's resources and from files, icon statics and the
// notification icon showing them.
#include "platform/gdi/dc.h"
#include "platform/windows/ico_frame.h"
#include "platform/windows/images.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/notify_icon_render.h"
#include "platform/windows/render/palette.h"
#include "platform/windows/shell_notify.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/windows/modal_form.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace images_test {

using zk::windows::PictureFrame;

// An RGBA colour compared member by member. `At` reads it straight from a decoded picture, while
// `BitmapPixel` and `RenderedAt` always fill alpha with 255, and their failure paths return the
// all-zero pixel, which matches none of the inks.
struct Pixel {
  std::uint8_t r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

// The inks the painters use. Every decoded, loaded or rendered pixel is checked against these
// exact values, so the decoders must not blend or dither them.
constexpr Pixel kRedInk{200, 0, 0, 255};
constexpr Pixel kGreenInk{0, 180, 0, 255};
constexpr Pixel kBlueInk{0, 0, 220, 255};

// Writes the low byte first, so 0x1234 becomes 0x34 then 0x12; the icon and bitmap builders rely
// on this little-endian order for every field.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Splits the value into halves and writes the low half first, so the whole 32-bit value comes out
// little-endian.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One image of an icon file: `size` square, its pixels from `paint` (alpha
// 0 is masked out), 24 bits with a mask or 32 bits with alpha (and a mask
// that is all clear, as the system writes them).
struct IconImage {
  int size;
  int bits;
  std::function<Pixel(int x, int y)> paint;
};

// Builds one icon image as a 40-byte info header, the colour lines and then the AND mask, all in
// bottom-up row order.
std::vector<std::uint8_t> Dib(const IconImage& image) {
  std::vector<std::uint8_t> dib;
  Put32(dib, 40);
  Put32(dib, static_cast<std::uint32_t>(image.size));
  // The header height is twice the size, covering the colour rows plus the mask rows that follow
  // them.
  Put32(dib, static_cast<std::uint32_t>(image.size * 2));
  Put16(dib, 1);
  Put16(dib, static_cast<unsigned>(image.bits));
  // The six trailing header fields stay zero, so the image has no compression and no palette.
  for (int i = 0; i < 6; ++i) Put32(dib, 0);
  // Each colour line is rounded up to whole 32-bit words. For example, 16 pixels at 24 bits is 384
  // bits, so (384+31)/32*4 gives 48 bytes. A 16-pixel mask line likewise rounds up to 4 bytes.
  const int stride = (image.size * image.bits + 31) / 32 * 4;
  const int maskStride = (image.size + 31) / 32 * 4;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskStride) * image.size);
  // The loop starts at the picture's bottom row, so the first line in the bytes is the bottom of
  // the image, as the format requires.
  for (int row = image.size - 1; row >= 0; --row) {  // bottom-up
    std::vector<std::uint8_t> line(static_cast<std::size_t>(stride));
    for (int x = 0; x < image.size; ++x) {
      const Pixel p = image.paint(x, row);
      // The byte offset of pixel x is x*bits/8, which is 3 bytes per pixel at 24 bits and 4 at 32,
      // stored in blue-green-red(-alpha) order.
      auto* at = &line[static_cast<std::size_t>(x * image.bits / 8)];
      at[0] = p.b;
      at[1] = p.g;
      at[2] = p.r;
      if (image.bits == 32) at[3] = p.a;
      // Only 24-bit images carry transparency in the mask, so 32-bit images keep an all-clear mask
      // and rely on alpha. The row index is flipped to match the bottom-up colour lines, and bits
      // run from the high bit down: x=0 sets 0x80 of byte 0, while x=9 sets 0x40 of byte 1.
      if (image.bits == 24 && p.a == 0) {
        mask[static_cast<std::size_t>((image.size - 1 - row) * maskStride + x / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    dib.insert(dib.end(), line.begin(), line.end());
  }
  // The mask comes after all colour lines, completing the doubled height.
  dib.insert(dib.end(), mask.begin(), mask.end());
  return dib;
}

// Lays out the 6-byte header (reserved 0, type 1, count), one 16-byte directory entry per image,
// and then each image's bytes in order.
std::vector<std::uint8_t> IconFile(const std::vector<IconImage>& images) {
  std::vector<std::uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, static_cast<unsigned>(images.size()));
  std::vector<std::vector<std::uint8_t>> dibs;
  for (const auto& image : images) dibs.push_back(Dib(image));
  // The first image starts after the header and directory. With one image that is 6+16 = 22, and
  // with three it is 54.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Width and height take one byte each, followed by a zero colour count and a zero reserved
    // byte.
    file.push_back(static_cast<std::uint8_t>(images[i].size));
    file.push_back(static_cast<std::uint8_t>(images[i].size));
    file.push_back(0);
    file.push_back(0);
    Put16(file, 1);
    Put16(file, static_cast<unsigned>(images[i].bits));
    // Each entry records its image's length and offset. The offset then grows by that length, so
    // the images sit end to end with no gaps.
    Put32(file, static_cast<std::uint32_t>(dibs[i].size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(dibs[i].size());
  }
  for (const auto& dib : dibs) file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

// A 24-bit bitmap file, `width` by `height`, from `paint`.
std::vector<std::uint8_t> BitmapFile(int width, int height, const std::function<Pixel(int x, int y)>& paint) {
  // Bitmap lines are 3 bytes per pixel rounded up to 4. Width 3 gives 9, rounded to 12, so a 3 x 2
  // file is 54+24 = 78 bytes.
  const int stride = (width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> file{'B', 'M'};
  Put32(file, static_cast<std::uint32_t>(54 + stride * height));
  Put32(file, 0);
  // The pixels start after the 14-byte file header and the 40-byte info header, at offset 54.
  Put32(file, 54);
  Put32(file, 40);
  Put32(file, static_cast<std::uint32_t>(width));
  Put32(file, static_cast<std::uint32_t>(height));
  Put16(file, 1);
  Put16(file, 24);
  for (int i = 0; i < 6; ++i) Put32(file, 0);
  // Rows are written bottom-up, and each line's padding bytes keep their zero value.
  for (int row = height - 1; row >= 0; --row) {
    std::vector<std::uint8_t> line(static_cast<std::size_t>(stride));
    for (int x = 0; x < width; ++x) {
      const Pixel p = paint(x, row);
      line[static_cast<std::size_t>(x) * 3] = p.b;
      line[static_cast<std::size_t>(x) * 3 + 1] = p.g;
      line[static_cast<std::size_t>(x) * 3 + 2] = p.r;
    }
    file.insert(file.end(), line.begin(), line.end());
  }
  return file;
}

// Picture pixels are row-major and top-down, 4 bytes each in RGBA order, and x and y must lie
// inside the picture.
Pixel At(const PictureFrame& picture, int x, int y) {
  const auto* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Left half red, right half green, the top-left corner masked out.
Pixel Halves(int size, int x, int y) {
  // A quarter of the size in each direction is clear. For 16 pixels, that makes x<4 and y<4
  // transparent, leaving x<8 red and the rest green.
  if (x < size / 4 && y < size / 4) return {0, 0, 0, 0};
  return x < size / 2 ? kRedInk : kGreenInk;
}

TEST(IconFileTest, TheNearestImageIsDecodedWithItsTransparency) {
  const auto file = IconFile({
      {16, 24, [](int x, int y) { return Halves(16, x, y); }},
      {32, 32, [](int x, int y) { return x == 31 ? Pixel{0, 0, 220, 128} : Halves(32, x, y); }},
      {48, 24, [](int, int) { return kBlueInk; }},
  });
  // The expected widths show how the nearest image is chosen. A request for 20 picks 16 (4 away
  // versus 12). Ties go to the larger image, so 24 picks 32 and 40 picks 48. A request of 64 picks
  // 48, and 0 picks the largest.
  const struct {
    int wanted;
    int width;
  } cases[] = {{16, 16}, {20, 16}, {24, 32}, {32, 32}, {40, 48}, {64, 48}, {0, 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    const auto picture = zk::windows::DecodeIcon(file, c.wanted);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.width);
  }
  const auto small = zk::windows::DecodeIcon(file, 16);
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(At(*small, 0, 0).a, 0) << "masked";
  // (3,3) is the last pixel of the clear corner, and (4,0) is the first red pixel on the top row.
  // It reads red only if the decoder turned the bottom-up lines back into top-down rows.
  EXPECT_EQ(At(*small, 3, 3).a, 0);
  EXPECT_EQ(At(*small, 4, 0), kRedInk) << "rows are bottom-up";
  EXPECT_EQ(At(*small, 15, 15), kGreenInk);
  const auto large = zk::windows::DecodeIcon(file, 32);
  ASSERT_TRUE(large.has_value());
  // The 32-bit image has an all-clear mask, so its clear corner and the half-transparent last
  // column (alpha 128) can come only from the alpha channel.
  EXPECT_EQ(At(*large, 0, 0).a, 0) << "alpha";
  EXPECT_EQ(At(*large, 31, 5), (Pixel{0, 0, 220, 128}));
  EXPECT_EQ(At(*large, 8, 8), kRedInk);
}

// The good file is 894 bytes: a 22-byte header and entry plus an 872-byte image (40 + 16*48 +
// 16*4). Byte 18 is the image offset: 22 becomes 255, and 255 + 872 passes the end. Byte 14 is the
// length's low byte: 0x368 becomes 0x3FF, or 1023. Byte 2 is the type field and byte 4 the count.
// Bytes 22 and 23 begin the image. Cutting to 12 bytes leaves the directory short, and removing
// 200 bytes cuts into the pixels.
TEST(IconFileTest, DamagedFilesAreRefused) {
  const auto good = IconFile({{16, 24, [](int x, int y) { return Halves(16, x, y); }}});
  auto pastEnd = good;
  pastEnd[18] = 0xFF;  // the image's offset
  auto longImage = good;
  longImage[14] = 0xFF;  // its length
  auto notIcon = good;
  notIcon[2] = 2;  // a cursor file
  auto png = good;
  png[22] = 0x89;  // an image stored as PNG starts "\x89PNG"
  png[23] = 'P';
  auto noCount = good;
  noCount[4] = 0;
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"directory cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
      {"image past the end", pastEnd},
      {"image longer than the file", longImage},
      {"no icon", notIcon},
      {"PNG image", png},
      {"no images", noCount},
      {"pixels cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 200)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(zk::windows::DecodeIcon(c.bytes, 16).has_value()) << c.name;
  }
}

// Each system icon is sampled at one point of its sign and one of its ground, given as fractions
// of the picture size, and its two top corners must be clear.
TEST(SystemIconTest, EachIsDrawnWithItsColoursAndClearCorners) {
  const struct {
    const WCHAR* name;
    double x, y;  // a point of the sign, in the unit square
    Pixel sign;
    double bx, by;  // a point of the ground
    Pixel ground;
  } cases[] = {
      {IDI_ERROR, 0.5, 0.5, {255, 255, 255, 255}, 0.5, 0.15, {210, 40, 40, 255}},
      {IDI_QUESTION, 0.5, 0.78, {255, 255, 255, 255}, 0.2, 0.5, {40, 100, 200, 255}},
      {IDI_WARNING, 0.5, 0.5, {0, 0, 0, 255}, 0.5, 0.9, {240, 190, 20, 255}},
      {IDI_INFORMATION, 0.5, 0.6, {255, 255, 255, 255}, 0.25, 0.5, {40, 100, 200, 255}},
  };
  for (const auto& c : cases) {
    // Each name is a resource id carried in the pointer's low word, so the id is pulled out only
    // for the trace.
    const auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(c.name));
    SCOPED_TRACE(id);
    HICON icon = LoadIconW(nullptr, c.name);
    ASSERT_NE(icon, nullptr);
    // Loading the same system icon twice yields one handle. It outlives DestroyIcon, which still
    // reports success, so `IconPicture` keeps answering afterwards.
    EXPECT_EQ(LoadIconW(nullptr, c.name), icon) << "one shared handle";
    EXPECT_TRUE(DestroyIcon(icon));
    const auto picture = zk::windows::IconPicture(icon);
    ASSERT_NE(picture, nullptr) << "a shared icon is not destroyed";
    ASSERT_EQ(picture->width, zk::windows::kIconSize);
    const int n = picture->width;
    EXPECT_EQ(At(*picture, static_cast<int>(c.x * n), static_cast<int>(c.y * n)), c.sign);
    EXPECT_EQ(At(*picture, static_cast<int>(c.bx * n), static_cast<int>(c.by * n)), c.ground);
    EXPECT_EQ(At(*picture, 0, 0).a, 0);
    EXPECT_EQ(At(*picture, n - 1, 0).a, 0);
  }
  // The last error is cleared first, so the expected error can only come from this failed load.
  SetLastError(0);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(32600)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

// The program's images: icon 7 at 16 and 32 pixels, bitmap 8 (3 x 2), and
// icon 9 whose bytes are no icon.
constexpr WORD kProgramIcon = 7, kProgramBitmap = 8, kBrokenIcon = 9;

// The bytes are built once and kept in a function-local static. The pointer `ProgramImages` hands
// out therefore stays valid for the whole run.
const std::vector<std::uint8_t>& ProgramIconBytes() {
  static const auto bytes = IconFile({{16, 24, [](int x, int y) { return Halves(16, x, y); }},
                                      {32, 32, [](int x, int y) { return Halves(32, x, y); }}});
  return bytes;
}

const std::vector<std::uint8_t>& ProgramBitmapBytes() {
  // The top row is red, and the bottom row is green except at x=2, where it is blue.
  static const auto bytes = BitmapFile(3, 2, [](int x, int y) { return y == 0 ? kRedInk : x == 2 ? kBlueInk : kGreenInk; });
  return bytes;
}

// The lookup installed through `SetProgramImages` matches only WORD ids for the icon and bitmap
// types, and returns nullptr for anything else, leaving `size` untouched. `broken` holds only 6
// bytes, fewer than the 22 any icon needs for its header and one entry.
const BYTE* ProgramImages(UINT type, WORD id, DWORD* size) {
  static const std::vector<std::uint8_t> broken{0, 0, 1, 0, 1, 0};
  const std::vector<std::uint8_t>* bytes = nullptr;
  if (type == IMAGE_ICON && id == kProgramIcon) bytes = &ProgramIconBytes();
  if (type == IMAGE_ICON && id == kBrokenIcon) bytes = &broken;
  if (type == IMAGE_BITMAP && id == kProgramBitmap) bytes = &ProgramBitmapBytes();
  if (bytes == nullptr) return nullptr;
  *size = static_cast<DWORD>(bytes->size());
  return bytes->data();
}

// Every test in the fixture sees the program's images, and TearDown removes them so other tests
// see none.
class ProgramImagesTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override { zk::windows::SetProgramImages(&ProgramImages); }
  void TearDown() override { zk::windows::SetProgramImages(nullptr); }
};

// The cases cover four requests. A size of 0 without flags gives the largest image (32).
// LR_DEFAULTSIZE gives the system's size, also 32. A size of 24 is scaled from the nearest image.
// A 16 x 32 request stretches the image. The bottom-row checks straddle the middle: at width 24,
// x=11 must be red and x=12 green.
TEST_F(ProgramImagesTest, IconsLoadAtTheSizeAskedFor) {
  const struct {
    const char* name;
    int cx, cy;
    UINT flags;
    int width, height;
  } cases[] = {
      {"own size: the largest image", 0, 0, 0, 32, 32},
      {"the system's size", 0, 0, LR_DEFAULTSIZE, 32, 32},
      {"the small image", 16, 16, 0, 16, 16},
      {"scaled from the nearest", 24, 24, 0, 24, 24},
      {"stretched", 16, 32, 0, 16, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, c.cx, c.cy, c.flags));
    ASSERT_NE(icon, nullptr);
    const auto picture = zk::windows::IconPicture(icon);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(At(*picture, 0, 0).a, 0);
    EXPECT_EQ(At(*picture, c.width / 2 - 1, c.height - 1), kRedInk);
    EXPECT_EQ(At(*picture, c.width / 2, c.height - 1), kGreenInk);
    // Loads without LR_SHARED make a new icon each time, so the second handle differs from the
    // first.
    EXPECT_NE(LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, c.cx, c.cy, c.flags), icon)
        << "each load its own icon";
    // Destroying the icon removes its picture, and a second destroy fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(zk::windows::IconPicture(icon), nullptr);
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  HICON shared = LoadIconW(nullptr, MAKEINTRESOURCEW(kProgramIcon));
  ASSERT_NE(shared, nullptr);
  // LoadIconW and an LR_SHARED load at 32 pixels give back the same shared handle.
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, 32, 32, LR_SHARED), shared);
}

// Each failing load must return null and leave its own last error. A named resource fails because
// the lookup matches only integer ids. The unknown type 5 fails with a parameter error rather than
// a missing resource.
TEST_F(ProgramImagesTest, WhatCannotBeLoadedFailsWithItsError) {
  const struct {
    const char* name;
    const WCHAR* resource;
    UINT type;
    UINT flags;
    DWORD error;
  } cases[] = {
      {"no such icon", MAKEINTRESOURCEW(99), IMAGE_ICON, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"an icon that is no icon", MAKEINTRESOURCEW(kBrokenIcon), IMAGE_ICON, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a bitmap id that is an icon", MAKEINTRESOURCEW(kProgramIcon), IMAGE_BITMAP, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a named resource", u"ICON", IMAGE_ICON, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"no such file", u"C:\\missing.ico", IMAGE_ICON, LR_LOADFROMFILE, ERROR_FILE_NOT_FOUND},
      {"no such type", MAKEINTRESOURCEW(kProgramIcon), 5, 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // The error is reset before each case, so a value left by an earlier case cannot satisfy the
    // check.
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, c.resource, c.type, 0, 0, c.flags), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

// Loading from a FIFO must return instead of blocking on a writer. Both the bitmap load and the
// icon load must fail with ERROR_FILE_NOT_FOUND.
TEST_F(ProgramImagesTest, AFifoIsNoImageFileAndIsNeverWaitedFor) {
  const auto fifo = sysroot_.Path() / "c" / "fifo.img";
  ASSERT_TRUE(zk::test::MakeFifo(fifo));
  std::vector<std::pair<HANDLE, DWORD>> results;
  ASSERT_TRUE(zk::test::EndsWithoutAWriter(fifo, [&] {
    for (const UINT type : {UINT{IMAGE_BITMAP}, UINT{IMAGE_ICON}}) {
      HANDLE image = LoadImageW(nullptr, u"C:\\fifo.img", type, 0, 0, LR_LOADFROMFILE);
      results.emplace_back(image, GetLastError());
    }
  }));
  EXPECT_EQ(results, (std::vector<std::pair<HANDLE, DWORD>>(2, {nullptr, ERROR_FILE_NOT_FOUND})));
}

// The bitmap's pixel at (x, y); loaded bitmaps keep their rows top-down.
Pixel BitmapPixel(HBITMAP bitmap, int x, int y) {
  // Reads the DIB section's bits directly, with row y at y*bmWidthBytes, and swaps the stored
  // blue-green-red order to RGB. A failed lookup or a depth other than 24 gives the all-zero
  // pixel.
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmBitsPixel != 24) return {};
  const auto* p = static_cast<const std::uint8_t*>(info.bmBits) + static_cast<std::size_t>(y) * info.bmWidthBytes + x * 3;
  return {p[2], p[1], p[0], 255};
}

TEST_F(ProgramImagesTest, BitmapsAreGdiBitmapsFromResourcesAndFiles) {
  // Both files go into the sysroot directory behind drive C. The bitmap is then loaded as
  // C:\PICTURE.BMP, so file names must match regardless of case.
  std::ofstream(sysroot_.Path() / "c" / "picture.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(ProgramBitmapBytes().data()),
             static_cast<std::streamsize>(ProgramBitmapBytes().size()));
  std::ofstream(sysroot_.Path() / "c" / "sign.ico", std::ios::binary)
      .write(reinterpret_cast<const char*>(ProgramIconBytes().data()),
             static_cast<std::streamsize>(ProgramIconBytes().size()));
  const struct {
    const char* name;
    HBITMAP bitmap;
  } cases[] = {
      {"LoadBitmapW", static_cast<HBITMAP>(LoadBitmapW(nullptr, MAKEINTRESOURCEW(kProgramBitmap)))},
      {"LoadImageW", static_cast<HBITMAP>(LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramBitmap), IMAGE_BITMAP, 0, 0, 0))},
      {"from a file", static_cast<HBITMAP>(LoadImageW(nullptr, u"C:\\PICTURE.BMP", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(c.bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    // The height is compared as an absolute value because a top-down bitmap may report a negative
    // height.
    EXPECT_EQ(std::abs(info.bmHeight), 2);
    EXPECT_EQ(BitmapPixel(c.bitmap, 1, 0), kRedInk);
    EXPECT_EQ(BitmapPixel(c.bitmap, 1, 1), kGreenInk);
    EXPECT_EQ(BitmapPixel(c.bitmap, 2, 1), kBlueInk);
    EXPECT_TRUE(DeleteObject(c.bitmap));
  }
  // A 16 x 16 request from the file takes the 16-pixel image, whose bottom-right pixel is green.
  auto* fromFile = static_cast<HICON>(LoadImageW(nullptr, u"C:\\sign.ico", IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
  ASSERT_NE(fromFile, nullptr);
  const auto picture = zk::windows::IconPicture(fromFile);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(At(*picture, 15, 15), kGreenInk);
  DestroyIcon(fromFile);
}

constexpr int kIconStatic = 40, kTextStatic = 41;

// Ends the dialog on Cancel, and returns TRUE only for WM_INITDIALOG so the dialog sets its
// default focus.
INT_PTR IconFormProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

DialogTemplate IconForm(int icon) {
  DialogTemplate form;
  form.caption = u"Icons";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 120;
  form.cy = 60;
  // The icon static's last field carries the icon id from the template, while the text static
  // takes no icon at all.
  form.items = {{ControlClass::kStatic, kIconStatic, u"", SS_ICON, 10, 10, 20, 20, icon},
                {ControlClass::kStatic, kTextStatic, u"Text", 0, 40, 10, 40, 10},
                {ControlClass::kButton, IDCANCEL, u"Close", WS_TABSTOP, 60, 40, 50, 14}};
  return form;
}

// The rendered pixel at (x, y) of the icon static's box.
Pixel RenderedAt(HWND dialog, const DialogItem& item, int x, int y) {
  // Renders the whole dialog, then finds the item's box in pixels with a top origin and reads its
  // 3-byte RGB pixel at the given offset. A failed render gives the all-zero pixel.
  const auto image = zk::windows::RenderDialog(dialog);
  if (!image) return {};
  const auto box = zk::windows::ItemRect(item, zk::windows::TopOrigin());
  const auto* p = &image->rgb[(static_cast<std::size_t>(box.top + y) * image->width + box.left + x) * 3];
  return {p[0], p[1], p[2], 255};
}

TEST_F(ProgramImagesTest, AnIconStaticShowsItsTemplatesIconAndTheOneItIsGiven) {
  const struct {
    const char* name;
    int icon;
    Pixel left, right;  // the colours drawn at (10, 20) and (24, 20)
  } cases[] = {
      {"the program's icon", kProgramIcon, kRedInk, kGreenInk},
      {"a system icon", 32516, {40, 100, 200, 255}, {40, 100, 200, 255}},
  };
  const auto face = zk::windows::palette::kFace;
  // The face colour is packed with red in the low byte, so it is unpacked into a Pixel byte by
  // byte.
  const Pixel faceColour{static_cast<std::uint8_t>(face), static_cast<std::uint8_t>(face >> 8),
                         static_cast<std::uint8_t>(face >> 16), 255};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DialogTemplate form = IconForm(c.icon);
    zk::test::ModalForm modal(form, &IconFormProcedure);
    const HWND dialog = modal.Dialog();
    ASSERT_NE(dialog, nullptr);
    const HWND iconStatic = GetDlgItem(dialog, kIconStatic);
    HICON shown = zk::windows::ShownIcon(iconStatic);
    ASSERT_NE(shown, nullptr);
    // The static shows the same shared handle that LoadIconW gives for the template's id.
    EXPECT_EQ(shown, LoadIconW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(c.icon))));
    EXPECT_EQ(RenderedAt(dialog, form.items[0], 10, 20), c.left);
    EXPECT_EQ(RenderedAt(dialog, form.items[0], 24, 20), c.right);
    EXPECT_EQ(RenderedAt(dialog, form.items[0], 0, 0), faceColour) << "the face shows where the icon is clear";
    // Another icon replaces it, the former one answered.
    HICON error = LoadIconW(nullptr, IDI_ERROR);
    // STM_SETICON returns the icon it replaces, and STM_GETICON then reports the new one.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(iconStatic, STM_SETICON, reinterpret_cast<WPARAM>(error), 0)), shown);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(iconStatic, STM_GETICON, 0, 0)), error);
    EXPECT_EQ(RenderedAt(dialog, form.items[0], 16, 4), (Pixel{210, 40, 40, 255}));
    // STM_SETIMAGE with IMAGE_ICON likewise returns the icon it replaces, which here is the error
    // icon, and restores the first picture.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(iconStatic, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(shown))),
              error);
    EXPECT_EQ(RenderedAt(dialog, form.items[0], 10, 20), c.left);
    // A text static takes none.
    const HWND text = GetDlgItem(dialog, kTextStatic);
    // A static without SS_ICON ignores STM_SETICON, returning 0 and showing no icon.
    EXPECT_EQ(SendMessageW(text, STM_SETICON, reinterpret_cast<WPARAM>(error), 0), 0);
    EXPECT_EQ(zk::windows::ShownIcon(text), nullptr);
  }
}

TEST_F(ProgramImagesTest, AMessageBoxShowsTheSystemIconOfItsType) {
  // MessageBoxW blocks until answered, so it runs on its own thread while this thread waits for
  // its dialog and presses OK.
  auto answer = std::async(std::launch::async, [] { return MessageBoxW(nullptr, u"Stop", u"Box", MB_OK | MB_ICONERROR); });
  const auto open = zk::test::AwaitDialogs(&zk::windows::driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const auto layout = zk::windows::LayoutOf(open[0].handle);
  ASSERT_TRUE(layout.has_value());
  // The box's icon static is found by its SS_ICON type rather than by an id.
  const auto icon = std::find_if(layout->items.begin(), layout->items.end(),
                                 [](const DialogItem& item) { return (item.style & SS_TYPEMASK) == SS_ICON; });
  ASSERT_NE(icon, layout->items.end());
  EXPECT_EQ(zk::windows::ShownIcon(GetDlgItem(open[0].handle, icon->id)), LoadIconW(nullptr, IDI_ERROR));
  EXPECT_EQ(RenderedAt(open[0].handle, *icon, 16, 4), (Pixel{210, 40, 40, 255}));
  EXPECT_TRUE(zk::windows::driver::Press(open[0].handle, IDOK));
  EXPECT_EQ(answer.get(), IDOK);
}

LRESULT IconOwner(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ProgramImagesTest, TheNotificationIconShowsItsPicture) {
  // The class is registered once per process, so repeated runs of this test do not register it a
  // second time.
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &IconOwner;
    windowClass.lpszClassName = u"ImagesTestOwner";
    return RegisterClassW(&windowClass) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND window = CreateWindowExW(0, u"ImagesTestOwner", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // The 16-pixel program icon must be scaled up to the 22-pixel tray image while keeping its
  // halves.
  auto* own = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, 16, 16, 0));
  const struct {
    const char* name;
    HICON icon;
    Pixel left, right;  // at (6, 18) and (16, 18) of 22 x 22
  } cases[] = {
      {"the program's icon, scaled to the tray", own, kRedInk, kGreenInk},
      {"a system icon", LoadIconW(nullptr, IDI_INFORMATION), {40, 100, 200, 255}, {40, 100, 200, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const zk::windows::NotifyIconView view{window, 1, WM_USER, c.icon, u"Printer"};
    const auto image = zk::windows::RenderNotifyIcon(view, 22, 22);
    ASSERT_TRUE(image.has_value());
    // Reads from the rendered tray image, 22 pixels wide with 3 bytes per pixel and top-down rows.
    auto at = [&](int x, int y) {
      const auto* p = &image->rgb[(static_cast<std::size_t>(y) * 22 + x) * 3];
      return Pixel{p[0], p[1], p[2], 255};
    };
    EXPECT_EQ(at(6, 18), c.left);
    EXPECT_EQ(at(16, 18), c.right);
  }
  DestroyWindow(window);
  DestroyIcon(own);
}

}  // namespace images_test
