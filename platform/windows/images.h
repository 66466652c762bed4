// Icons and bitmaps from program resources, from files, and the system's
// standard icons (drawn by the model itself).
//
// Resources: a module keeps its images as data, as it keeps its dialog
// templates and strings, and lists them through the export
//   extern "C" const BYTE* ZkImageResource(UINT type, WORD id, DWORD* size);
// answering the bytes of image `id` of `type` (null for one it lacks):
// - IMAGE_ICON: an icon file (.ico), one or more uncompressed
//   device-independent images of the icon at several sizes, each with its
//   transparency mask (a 32-bit image may carry alpha instead);
// - IMAGE_BITMAP: a bitmap file (.bmp), uncompressed, 1 to 32 bits a pixel.
// The instance handle a module gets in its entry function names it. The
// program itself (a null instance) lists its own images through
// SetProgramImages. Names are ids (MAKEINTRESOURCEW); named resources are
// not kept.
//
// Icons are handles of the model (icon handles are not GDI objects); bitmaps
// are GDI bitmaps of the GDI stand-in, so LoadBitmapW and LoadImageW live in
// that library (zkgdi), LoadIconW here.
#pragma once

#include "platform/windows/controls.h"
#include "platform/windows/gif_frames.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

struct HICON__;
using HICON = HICON__*;

using ZkImageResourceProc = const BYTE* (*)(UINT type, WORD id, DWORD* size);
inline constexpr char kImageResourceExport[] = "ZkImageResource";

inline const WCHAR* MAKEINTRESOURCEW(WORD id) {
  return reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(id));
}

inline constexpr UINT IMAGE_ICON = 1;

// LoadImageW's flags.
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;  // the name is a file's Windows path
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;   // 0 for a size means the system's icon size
inline constexpr UINT LR_SHARED = 0x8000;        // one handle for every load, never destroyed

// The system's icons, for LoadIconW(nullptr, ...).
inline const WCHAR* const IDI_APPLICATION = MAKEINTRESOURCEW(32512);
inline const WCHAR* const IDI_HAND = MAKEINTRESOURCEW(32513);
inline const WCHAR* const IDI_QUESTION = MAKEINTRESOURCEW(32514);
inline const WCHAR* const IDI_EXCLAMATION = MAKEINTRESOURCEW(32515);
inline const WCHAR* const IDI_ASTERISK = MAKEINTRESOURCEW(32516);
inline const WCHAR* const IDI_WINLOGO = MAKEINTRESOURCEW(32517);
inline const WCHAR* const IDI_SHIELD = MAKEINTRESOURCEW(32518);
inline const WCHAR* const IDI_ERROR = IDI_HAND;
inline const WCHAR* const IDI_WARNING = IDI_EXCLAMATION;
inline const WCHAR* const IDI_INFORMATION = IDI_ASTERISK;

// An icon static (SS_ICON) shows the icon it is given, at the icon's own
// size from the control's corner; the previous one is answered. A dialog's
// icon static starts with the template's icon, from the dialog's instance
// or, failing that, the system's. STM_SETIMAGE with IMAGE_ICON does the same.
inline constexpr UINT STM_SETICON = 0x0170;  // wParam the HICON
inline constexpr UINT STM_GETICON = 0x0171;

// Icon `name` of the module (null: the system's icons, then the program's)
// at the standard size, one shared handle for every call. Null with
// ERROR_RESOURCE_NAME_NOT_FOUND for an icon the module lacks.
HICON LoadIconW(HINSTANCE instance, const WCHAR* name);
// Frees an icon from LoadImageW without LR_SHARED; shared icons stay.
// FALSE with ERROR_INVALID_HANDLE for no icon.
BOOL DestroyIcon(HICON icon);

// In zkgdi (platform/gdi/loaded_images.cpp):
// IMAGE_ICON gives an HICON of the wanted size (scaled from the nearest image
// of the icon), IMAGE_BITMAP a 24-bit GDI bitmap (delete it with
// DeleteObject; sizes other than 0 stretch it). With LR_LOADFROMFILE the name
// is the Windows path of an .ico or .bmp file. Null with the last error set
// on failure.
void* LoadImageW(HINSTANCE instance, const WCHAR* name, UINT type, int cx, int cy, UINT flags);
// Bitmap `name` of the module as a GDI bitmap (an HBITMAP).
void* LoadBitmapW(HINSTANCE instance, const WCHAR* name);

namespace zk::windows {

// The size of an icon.
inline constexpr int kIconSize = 32;

// The program's own images (see above); null for none.
void SetProgramImages(ZkImageResourceProc images);
// The bytes of a resource image; empty when the module has none.
std::span<const std::uint8_t> ImageResourceBytes(HINSTANCE instance, UINT type, WORD id);
// The id a name stands for; nullopt for a named resource.
std::optional<WORD> ResourceId(const WCHAR* name);
// A new icon handle for the picture, shared (never destroyed) or not.
HICON MakeIcon(PictureFrame picture, bool shared);
// An icon loaded at `size` pixels square from `instance`'s resources or a
// system icon (instance null), scaled from the nearest image; null with the
// last error set when there is none.
HICON LoadIconSized(HINSTANCE instance, WORD id, int size, bool shared);
// The picture of an icon handle; null for a handle that is no icon (any
// more).
std::shared_ptr<const PictureFrame> IconPicture(HICON icon);
// The picture scaled to the size, nearest pixel.
PictureFrame ScalePicture(const PictureFrame& picture, int width, int height);
// Icon `id` of `instance`'s resources (null: the system's icon, else the
// program's) as stored, its image nearest `size` (0: the largest; a system
// icon drawn at `size`, the standard size for 0); nullopt for none.
std::optional<PictureFrame> ResourceIcon(HINSTANCE instance, WORD id, int size);
// The system's icon `id` (IDI_*) drawn at `size` pixels; nullopt for another id.
std::optional<PictureFrame> SystemIcon(WORD id, int size);
// The icon an icon static shows; null for none.
HICON ShownIcon(HWND control);

}  // namespace zk::windows
