// INI files on disk: their encodings, and a cache of parsed files keyed by
// path, size and modification time, so that reading a whole profile key by
// key parses the file once.
#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix/file_lock.h"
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
// result is shared with the cache and never changes. Reading takes no lock:
// writers replace a file whole, so a reader sees the old or the new one.
std::shared_ptr<const IniFile> ReadIniFile(const std::filesystem::path& path, DWORD& error);

// The cached file when it did not change since it was read; null otherwise.
// Costs one stat.
std::shared_ptr<const IniFile> CachedIniFile(const std::filesystem::path& path);

// How long a writer waits for another writer of the same file.
inline constexpr std::uint32_t kIniWriteWaitMs = posix::kFileLockWaitMs;

// Reads, edits and replaces the file under a lock on the file itself, which
// only those who may write it can take, so that concurrent writers do not
// lose each other's keys. `edit` gets the current file (empty and ANSI when
// missing) and answers whether there is anything to write; a missing file is
// created only then. The new file keeps the old one's owner (as far as the
// writer may give it) and mode. false with `error` when the file cannot be
// read or written: ERROR_SHARING_VIOLATION when another writer held it for
// kIniWriteWaitMs, ERROR_ACCESS_DENIED for a file the caller may not write
// and for anything there that is no regular file (a link too), which stays.
bool EditIniFile(const std::filesystem::path& path, bool createWhenMissing,
                 const std::function<bool(IniDocument&)>& edit, DWORD& error);

// Forgets every cached file.
void FlushIniCache();

}  // namespace zk::profile
