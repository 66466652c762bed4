/*
 * Answers the Windows version-info calls from a record built into a binary's ELF section.
 * ReadBlock maps a Windows path to a host file, reads the section bytes and turns them into a
 * block. The block is a BlockHeader holding the fixed info and the translation, followed by UTF-16
 * name/value pairs. The size call and the fill call each rebuild the block from the file.
 * VerQueryValueW reads only the caller's filled copy and answers pointers into it.
 */
#include "platform/version/version_info.h"

#include "platform/loader/library_file.h"
#include "platform/posix/regular_file.h"
#include "platform/process/spawn.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/version/version_record.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <elf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zk::version::RecordHeader;

// A record larger than this is not one of ours.
constexpr std::uint64_t kMaxRecordBytes = 64 * 1024;

// VerQueryValueW refuses a buffer that does not start with this.
constexpr std::array<char, 8> kBlockMagic = {'Z', 'K', 'V', 'B', 'L', 'K', '1', '\0'};
constexpr std::u16string_view kStringTable = u"\\StringFileInfo\\040904B0\\";
constexpr std::u16string_view kTranslation = u"\\VarFileInfo\\Translation";
constexpr DWORD kTranslationValue = 0x04B00409;  // English (US), Unicode

// The block GetFileVersionInfoW hands out: this header, then the values as
// UTF-16 "name\0value\0" pairs, ended by an empty name.
struct BlockHeader {
  std::array<char, 8> magic;
  // Total bytes including the pairs; VerQueryValueW bounds its search of the pairs by it.
  DWORD size;
  DWORD translation;
  VS_FIXEDFILEINFO fixed;
};

// The sysroot mapping wins when it is a regular file. Otherwise the extension, compared without
// case, picks the loader's library search for .DLL or the program lookup for .EXE. A path without
// a dot has an empty extension and gives nullopt.
std::optional<fs::path> HostFile(std::u16string_view path) {
  std::error_code error;
  if (const auto host = zk::sysroot::HostPath(path); host && fs::is_regular_file(*host, error)) return host;
  const auto dot = path.rfind(u'.');
  const std::u16string_view extension = dot == path.npos ? std::u16string_view() : path.substr(dot);
  if (zk::text::EqualsNoCase(extension, u".DLL")) return zk::loader::FindLibraryFile(path);
  if (zk::text::EqualsNoCase(extension, u".EXE")) return zk::process::ProgramHostPath(path);
  return std::nullopt;
}

// All `size` bytes at `offset`; false when the file ends before.
bool ReadBytesAt(int fd, std::uint64_t offset, void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    // EINTR is retried, and a partial read advances. End of file (0) or an error answers false.
    const ssize_t got = ::pread(fd, at, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Reads T's raw bytes as they lie in the file.
template <class T>
bool ReadAt(int fd, std::uint64_t offset, T& value) {
  return ReadBytesAt(fd, offset, &value, sizeof value);
}

// The bytes of the ".zkversion" section of a 64-bit little-endian ELF file.
std::optional<std::vector<char>> RecordSection(const fs::path& host) {
  const zk::posix::UniqueFd file = zk::posix::OpenRegularFile(host);
  if (!file) return std::nullopt;
  const int in = file.Get();
  Elf64_Ehdr header{};
  // Only 64-bit little-endian ELF with the expected section-header size and an in-range name-table
  // index is searched.
  if (!ReadAt(in, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum) {
    return std::nullopt;
  }
  Elf64_Shdr names{};
  if (!ReadAt(in, header.e_shoff + std::uint64_t{header.e_shstrndx} * sizeof(Elf64_Shdr), names)) return std::nullopt;
  const std::string_view wanted = zk::version::kSectionName;
  for (std::uint16_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section{};
    if (!ReadAt(in, header.e_shoff + std::uint64_t{i} * sizeof(Elf64_Shdr), section)) return std::nullopt;
    // A name offset outside the name table, or a section with no bytes in the file, is skipped.
    if (section.sh_name >= names.sh_size || section.sh_type == SHT_NOBITS) continue;
    // A name near the file's end may be shorter than the room for it.
    std::array<char, 16> name{};
    // Sixteen bytes hold ".zkversion" and its NUL. strnlen stops at the first NUL, so a longer
    // name like ".zkversionX" does not compare equal.
    if (::pread(in, name.data(), name.size(), static_cast<off_t>(names.sh_offset + section.sh_name)) <= 0) continue;
    if (std::string_view(name.data(), ::strnlen(name.data(), name.size())) != wanted) continue;
    // The first section named so decides: a wrong size fails the lookup instead of searching on.
    if (section.sh_size < sizeof(RecordHeader) || section.sh_size > kMaxRecordBytes) return std::nullopt;
    std::vector<char> bytes(section.sh_size);
    if (!ReadBytesAt(in, section.sh_offset, bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

// The block for a record, or nullopt for bytes that are no well-formed one.
std::optional<std::vector<BYTE>> BlockOf(const std::vector<char>& record) {
  RecordHeader header{};
  // RecordSection guarantees at least sizeof header bytes, so this copy and the subtraction below
  // stay in range.
  std::memcpy(&header, record.data(), sizeof header);
  if (header.magic != zk::version::kRecordMagic || header.textBytes > record.size() - sizeof header) {
    return std::nullopt;
  }
  const std::string_view text(record.data() + sizeof header, header.textBytes);
  std::u16string values;
  std::size_t at = 0;
  std::size_t fields = 0;
  // Splits the text at NULs into UTF-16 fields. For the pairs "FileDescription\0" "The installer"
  // "\0", sizeof adds the literal's own NUL, giving name, value and then an empty name, which ends
  // the loop.
  while (at < text.size()) {
    const auto end = text.find('\0', at);
    if (end == text.npos) return std::nullopt;
    const auto field = zk::text::Utf8ToUtf16(text.substr(at, end - at));
    if (!field) return std::nullopt;
    // The name of a pair is never empty; an empty value is.
    if (fields % 2 == 0 && field->empty()) break;
    values += *field;
    values += u'\0';
    ++fields;
    at = end + 1;
  }
  // A name left without a value fails the record.
  if (fields % 2 != 0) return std::nullopt;
  // The final empty name is where VerQueryValueW's walk stops.
  values += u'\0';

  BlockHeader block{};
  block.magic = kBlockMagic;
  block.translation = kTranslationValue;
  const auto half = [](const std::uint16_t* v, int i) { return static_cast<DWORD>(v[i]) << 16 | v[i + 1]; };
  // Any file type other than kProgram becomes VFT_DLL; flags, subtype and dates are zero.
  block.fixed = {VS_FFI_SIGNATURE,
                 VS_FFI_STRUCVERSION,
                 half(header.fileVersion, 0),
                 half(header.fileVersion, 2),
                 half(header.productVersion, 0),
                 half(header.productVersion, 2),
                 VS_FFI_FILEFLAGSMASK,
                 0,
                 VOS_NT_WINDOWS32,
                 header.fileType == zk::version::kProgram ? VFT_APP : VFT_DLL,
                 0,
                 0,
                 0};
  std::vector<BYTE> bytes(sizeof block + values.size() * sizeof(char16_t));
  block.size = static_cast<DWORD>(bytes.size());
  std::memcpy(bytes.data(), &block, sizeof block);
  std::memcpy(bytes.data() + sizeof block, values.data(), values.size() * sizeof(char16_t));
  return bytes;
}

std::optional<std::vector<BYTE>> ReadBlock(const WCHAR* path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const auto host = HostFile(path);
  if (!host) {
    const auto mapped = zk::sysroot::HostPath(path);
    std::error_code error;
    // An existing parent folder means the file alone is missing (ERROR_FILE_NOT_FOUND); otherwise
    // ERROR_PATH_NOT_FOUND.
    SetLastError(mapped && fs::is_directory(mapped->parent_path(), error) ? ERROR_FILE_NOT_FOUND
                                                                            : ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  const auto record = RecordSection(*host);
  auto block = record ? BlockOf(*record) : std::nullopt;
  // Both a missing section and a malformed record report ERROR_RESOURCE_TYPE_NOT_FOUND.
  if (!block) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return block;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(const WCHAR* path, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  // The whole block is built just to measure it.
  const auto block = ReadBlock(path);
  return block ? static_cast<DWORD>(block->size()) : 0;
}

// The handle argument is not read; the block is rebuilt from the file.
BOOL GetFileVersionInfoW(const WCHAR* path, DWORD, DWORD length, void* data) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto block = ReadBlock(path);
  if (!block) return FALSE;
  if (length < block->size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block->data(), block->size());
  return TRUE;
}

BOOL VerQueryValueW(const void* block, const WCHAR* subBlock, void** buffer, UINT* length) {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr) return FALSE;
  BlockHeader header{};
  std::memcpy(&header, block, sizeof header);
  // A buffer is taken as a block only by its magic and a size that covers the header.
  if (header.magic != kBlockMagic || header.size < sizeof header) return FALSE;
  auto* base = static_cast<BYTE*>(const_cast<void*>(block));
  const std::u16string_view query(subBlock);
  if (query == u"\\" || query.empty()) {
    *buffer = base + offsetof(BlockHeader, fixed);
    if (length != nullptr) *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  if (zk::text::EqualsNoCase(query, kTranslation)) {
    *buffer = base + offsetof(BlockHeader, translation);
    if (length != nullptr) *length = sizeof(DWORD);
    return TRUE;
  }
  // A string query needs the table prefix, compared without case, and a non-empty name after it.
  if (query.size() <= kStringTable.size() || !zk::text::EqualsNoCase(query.substr(0, kStringTable.size()), kStringTable)) {
    return FALSE;
  }
  const std::u16string_view wanted = query.substr(kStringTable.size());
  auto* values = reinterpret_cast<char16_t*>(base + sizeof header);
  // The pairs run from the end of the header to header.size.
  const std::size_t units = (header.size - sizeof header) / sizeof(char16_t);
  const std::u16string_view all(values, units);
  std::size_t at = 0;
  // A name or value whose NUL lies outside the block answers FALSE.
  while (at < all.size() && all[at] != u'\0') {
    const std::size_t nameEnd = all.find(u'\0', at);
    const std::size_t valueEnd = nameEnd == all.npos ? all.npos : all.find(u'\0', nameEnd + 1);
    if (valueEnd == all.npos) return FALSE;
    if (zk::text::EqualsNoCase(all.substr(at, nameEnd - at), wanted)) {
      *buffer = values + nameEnd + 1;
      // The length counts the terminator: for the value "abc", valueEnd - nameEnd is 4.
      if (length != nullptr) *length = static_cast<UINT>(valueEnd - nameEnd);
      return TRUE;
    }
    at = valueEnd + 1;
  }
  return FALSE;
}
