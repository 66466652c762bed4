/*
 * Reads a whole file into memory in 4096-byte chunks, up to a caller's limit. It also writes a
 * byte span over a file and deletes the file when the write does not complete.
 */
#include "setup/installer/file_bytes.h"

#include "platform/fileapi/fileapi.h"
#include "platform/sync/handle.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <array>

namespace zk::installer {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::u16string& path, std::size_t limit) {
  // The error starts cleared. A failed open or read leaves the platform's own error, and the size
  // check below sets its own.
  SetLastError(ERROR_SUCCESS);
  const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 4096> chunk{};
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) return std::nullopt;
    if (read == 0) return bytes;
    // The check runs before the chunk is appended, so bytes never grows past limit. With limit
    // 5000, a first chunk of 4096 passes, and a second of 1000 gives 5096 and fails.
    if (bytes.size() + read > limit) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + read);
  }
}

bool WriteFileBytes(const std::u16string& path, std::span<const std::uint8_t> bytes) {
  bool ok = false;
  {
    // The inner block closes the handle before the delete below runs.
    const UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    ok = WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
  }
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

}  // namespace zk::installer
