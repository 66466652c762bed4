// The naming rule between Windows library files and host files:
// <NAME>.DLL <-> lib<NAME>.so, kept here once for the loader and for the
// paths the sysroot reports.
#pragma once

#include <string>
#include <string_view>

namespace zk::sysroot {

inline constexpr std::u16string_view kLibraryPrefix = u"lib";
inline constexpr std::u16string_view kLibrarySuffix = u".so";
inline constexpr std::u16string_view kLibraryExtension = u"DLL";

// lib<NAME>.so -> <NAME>.DLL (prefix and suffix in any case); any other file
// name is returned unchanged.
std::u16string WindowsFileName(std::u16string_view hostFile);

// <NAME> -> lib<NAME>.so.
std::u16string LibraryHostFile(std::u16string_view stem);
// <NAME>.DLL (extension in any case) -> lib<NAME>.so; empty for any other
// file name.
std::u16string LibraryHostFileOf(std::u16string_view windowsFile);

}  // namespace zk::sysroot
