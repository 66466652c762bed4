// The version calls, shaped as the system's code calls them, over the
// version records the suite's binaries carry (version_record.h). A file
// without a record has no version information.
//
// A Windows path names a file of the sysroot; a library or program of the
// system folder (or a lib<NAME>.so beside a NAME.DLL path) is the project's
// build of it, as the loader and process start find them.
#pragma once

#include "platform/win32/types.h"

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BDu;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000u;
inline constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003Fu;
inline constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004u;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The size of the file's version block; 0 with ERROR_FILE_NOT_FOUND /
// ERROR_PATH_NOT_FOUND for a missing file and ERROR_RESOURCE_TYPE_NOT_FOUND
// for a file without a record. `handle` (may be null) is set to 0.
DWORD GetFileVersionInfoSizeW(const WCHAR* path, DWORD* handle);

// Fills `data` with the block. A buffer smaller than the block fails with
// ERROR_INSUFFICIENT_BUFFER rather than holding a cut block.
BOOL GetFileVersionInfoW(const WCHAR* path, DWORD handle, DWORD length, void* data);

// In a block GetFileVersionInfoW filled: "\" the VS_FIXEDFILEINFO;
// "\VarFileInfo\Translation" the language and code page pair (0x0409,
// 0x04B0); "\StringFileInfo\040904B0\<name>" a value (FileDescription,
// FileVersion, InternalName, OriginalFilename, ProductName, ProductVersion,
// Comments), `*length` its characters with the terminator. Names and the
// language compare without case. FALSE for anything else.
BOOL VerQueryValueW(const void* block, const WCHAR* subBlock, void** buffer, UINT* length);
