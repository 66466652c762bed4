/*
 * Compares two files by opening each without sharing, checking that their sizes are equal, then
 * reading both from the start in 4096-byte chunks and comparing each pair. Any open, size, seek or
 * read failure makes the answer 0. Two empty files compare equal because the loop never runs.
 * UniqueHandle closes both files on every return.
 */
#include "setup/wizard/files_equal.h"

#include "platform/fileapi/fileapi.h"
#include "platform/sync/handle.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace zk::setup {
namespace {

constexpr DWORD kChunkBytes = 4096;

UniqueHandle OpenAlone(std::u16string_view path) {
  const std::u16string name(path);
  // Share mode 0 makes the open fail while another handle has the file open, and keeps others out
  // while the bytes are compared.
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return UniqueHandle(file);
}

// Reads exactly `length` bytes; a short read is a failure.
bool ReadChunk(HANDLE file, std::uint8_t* buffer, DWORD length) {
  DWORD total = 0;
  while (total < length) {
    DWORD read = 0;
    // A read of 0 bytes means the file ended before `length`, for example because it shrank.
    // Without this check the loop would never end.
    if (!ReadFile(file, buffer + total, length - total, &read, nullptr) || read == 0) return false;
    total += read;
  }
  return true;
}

}  // namespace

int FilesEqual(std::u16string_view first, std::u16string_view second) {
  if (first.empty() || second.empty()) return 0;
  const UniqueHandle a = OpenAlone(first);
  if (!a) return 0;
  const UniqueHandle b = OpenAlone(second);
  if (!b) return 0;
  LARGE_INTEGER sizeA{};
  LARGE_INTEGER sizeB{};
  if (!GetFileSizeEx(a.Get(), &sizeA) || !GetFileSizeEx(b.Get(), &sizeB) || sizeA.QuadPart != sizeB.QuadPart) return 0;
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(a.Get(), start, nullptr, FILE_BEGIN) || !SetFilePointerEx(b.Get(), start, nullptr, FILE_BEGIN)) {
    return 0;
  }
  std::array<std::uint8_t, kChunkBytes> chunkA{};
  std::array<std::uint8_t, kChunkBytes> chunkB{};
  for (std::int64_t left = sizeA.QuadPart; left > 0;) {
    // For example, 10000 bytes are read as chunks of 4096, 4096 and 1808.
    const DWORD length = left < kChunkBytes ? static_cast<DWORD>(left) : kChunkBytes;
    if (!ReadChunk(a.Get(), chunkA.data(), length) || !ReadChunk(b.Get(), chunkB.data(), length)) return 0;
    // Only the first `length` bytes are compared, since the rest of each buffer still holds the
    // previous chunk.
    if (!std::equal(chunkA.begin(), chunkA.begin() + length, chunkB.begin())) return 0;
    left -= length;
  }
  return 1;
}

}  // namespace zk::setup
