// LoadImageW and LoadBitmapW: icons and bitmaps from resources and files,
// bitmaps made GDI bitmaps of this library (see platform/windows/images.h).
#include "platform/gdi/dc.h"
#include "platform/posix/regular_file.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/bmp_frame.h"
#include "platform/windows/ico_frame.h"
#include "platform/windows/images.h"

#include <cstring>
#include <vector>

namespace {

using zk::windows::PictureFrame;

// Maps the name to a host path through the sysroot and reads that file whole; an unmapped name or
// an unreadable file gives empty, which the callers report as ERROR_FILE_NOT_FOUND.
std::optional<std::vector<std::uint8_t>> ReadImageFile(const WCHAR* name) {
  const auto path = zk::sysroot::HostPath(name);
  if (!path) return std::nullopt;
  const auto bytes = zk::posix::ReadRegularFile(*path);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

// The picture as a 24-bit bottom-up GDI bitmap; where it draws nothing the
// bitmap is black.
HBITMAP BitmapOf(const PictureFrame& picture) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return bitmap;
  // DIB rows are padded to a multiple of 4 bytes: a picture 5 pixels wide needs 15 bytes a row,
  // rounded to 16.
  const std::size_t stride = (static_cast<std::size_t>(picture.width) * 3 + 3) & ~std::size_t{3};
  auto* out = static_cast<std::uint8_t*>(bits);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
      std::uint8_t* q = out + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
      // Only alpha 0 counts as undrawn and comes out black; any other alpha keeps the colour as it
      // is, with no blending.
      const bool drawn = p[3] != 0;
      // The picture is stored red, green, blue, alpha, and the DIB wants blue, green, red, so the
      // channels are swapped.
      q[0] = drawn ? p[2] : 0;
      q[1] = drawn ? p[1] : 0;
      q[2] = drawn ? p[0] : 0;
    }
  }
  return bitmap;
}

void* LoadBitmapImage(HINSTANCE instance, const WCHAR* name, int cx, int cy, UINT flags) {
  std::optional<PictureFrame> picture;
  if ((flags & LR_LOADFROMFILE) != 0) {
    if (const auto bytes = ReadImageFile(name)) picture = zk::windows::DecodeBmp(*bytes);
  } else if (const auto id = zk::windows::ResourceId(name)) {
    // A name that yields no resource id leaves the picture empty, which ends in
    // ERROR_RESOURCE_NAME_NOT_FOUND.
    picture = zk::windows::DecodeBmp(zk::windows::ImageResourceBytes(instance, IMAGE_BITMAP, *id));
  }
  if (!picture) {
    SetLastError((flags & LR_LOADFROMFILE) != 0 ? ERROR_FILE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // A zero size keeps that side of the picture. For example, a 32x16 bitmap asked for at cx 64, cy
  // 0 is scaled to 64x16; at 0, 0 it is not scaled at all.
  if ((cx != 0 && cx != picture->width) || (cy != 0 && cy != picture->height)) {
    picture = zk::windows::ScalePicture(*picture, cx != 0 ? cx : picture->width, cy != 0 ? cy : picture->height);
  }
  return BitmapOf(*picture);
}

void* LoadIconImage(HINSTANCE instance, const WCHAR* name, int cx, int cy, UINT flags) {
  // 0: the system's size with LR_DEFAULTSIZE, else the icon's own (its
  // largest image).
  const int wanted = cx != 0 ? cx : (flags & LR_DEFAULTSIZE) != 0 ? zk::windows::kIconSize : 0;
  const bool fromFile = (flags & LR_LOADFROMFILE) != 0;
  const auto id = fromFile ? std::nullopt : zk::windows::ResourceId(name);
  if (!fromFile && !id) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Shared resource icons with a square request, including 0 by 0, go to LoadIconSized instead of
  // being decoded here; a size of 0 becomes kIconSize there.
  if (!fromFile && (flags & LR_SHARED) != 0 && cx == cy) {
    return zk::windows::LoadIconSized(instance, *id, wanted != 0 ? wanted : zk::windows::kIconSize, true);
  }
  std::optional<PictureFrame> picture;
  if (fromFile) {
    if (const auto bytes = ReadImageFile(name)) picture = zk::windows::DecodeIcon(*bytes, wanted);
  } else {
    picture = zk::windows::ResourceIcon(instance, *id, wanted);
  }
  if (!picture) {
    SetLastError(fromFile ? ERROR_FILE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // A missing side takes the wanted size before the picture's own. For example, cx 48 and cy 0
  // give 48x48, while 0, 0 without LR_DEFAULTSIZE keep the decoded image's size.
  const int width = cx != 0 ? cx : wanted != 0 ? wanted : picture->width;
  const int height = cy != 0 ? cy : wanted != 0 ? wanted : picture->height;
  if (width != picture->width || height != picture->height) picture = zk::windows::ScalePicture(*picture, width, height);
  // The picture is moved into the icon, and LR_SHARED passes through as its shared flag.
  return zk::windows::MakeIcon(std::move(*picture), (flags & LR_SHARED) != 0);
}

}  // namespace

void* LoadImageW(HINSTANCE instance, const WCHAR* name, UINT type, int cx, int cy, UINT flags) {
  // Checked before any dispatch, so the loaders can rely on a non-null name and sizes that are not
  // negative.
  if (name == nullptr || cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  switch (type) {
    case IMAGE_BITMAP:
      return LoadBitmapImage(instance, name, cx, cy, flags);
    case IMAGE_ICON:
      return LoadIconImage(instance, name, cx, cy, flags);
    // Types other than bitmap and icon are refused with the same error as bad arguments.
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

// The bitmap at its own size, read from a resource rather than a file.
void* LoadBitmapW(HINSTANCE instance, const WCHAR* name) { return LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, 0); }
