// INI files on disk: their encodings, and a cache of parsed files keyed by
// path, size and modification time, so that reading a whole profile key by
// key parses the file once.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/profile/ini_document.h"
#include "platform/win32/types.h"

namespace zk::profile {

// How a file's text is stored. A file without a byte-order mark is read as
// UTF-8 when it is valid UTF-8, else in the machine's ANSI code page.
enum class IniEncoding { kAnsi, kUtf8, kUtf8Bom, kUtf16Le };

struct IniFile {
  IniDocument document;
  IniEncoding encoding = IniEncoding::kAnsi;
};

IniFile DecodeIniFile(std::string_view bytes);
// An ANSI or UTF-8 file whose text no longer fits its encoding is written
// as UTF-16LE with a byte-order mark, so that no character is lost; `encoding`
// then says so.
std::string EncodeIniFile(const IniDocument& document, IniEncoding& encoding);

// The parsed file, or null with `error` (ERROR_FILE_NOT_FOUND for a missing
// file, and for anything but a folder that is no regular file, such as a
// FIFO, which is never waited for; ERROR_ACCESS_DENIED for a folder). The
// result is shared with the cache and never changes.
std::shared_ptr<const IniFile> ReadIniFile(const std::filesystem::path& path, DWORD& error);

// The cached file when neither it nor any profile file changed since it was
// read; null otherwise. Costs one stat and takes no lock.
std::shared_ptr<const IniFile> CachedIniFile(const std::filesystem::path& path);

// Reads, edits and replaces the file under a lock that every process of the
// sysroot takes, so that concurrent writers do not lose each other's keys.
// `edit` gets the current file (empty and ANSI when missing) and answers
// whether there is anything to write; a missing file is created only then.
// false with `error` when the file cannot be read or written (something
// there that is no regular file is ERROR_ACCESS_DENIED and stays).
bool EditIniFile(const std::filesystem::path& path, bool createWhenMissing,
                 const std::function<bool(IniDocument&)>& edit, DWORD& error);

// Forgets every cached file.
void FlushIniCache();

}  // namespace zk::profile
