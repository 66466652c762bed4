/*
 * Reads bytes from a memory span or from a regular file opened read-only. MemorySource copies from
 * its span. FileSource::Open rejects anything that is not a regular file with a size.
 * FileSource::ReadAt loops over pread until the span is full, the file ends or a read fails.
 */
#include "driver/graphics/image/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "platform/sysroot/sysroot.h"

namespace zk::image {

std::optional<std::size_t> MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  // An offset at or past the end is no error but a read of 0 bytes.
  if (offset >= bytes_.size()) return 0;
  const std::size_t count = std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  return count;
}

std::optional<FileSource> FileSource::Open(const std::filesystem::path& hostPath) {
  // O_NONBLOCK: opening a pipe for reading must not wait for a writer.
  posix::UniqueFd fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return std::nullopt;
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    return std::nullopt;
  }
  return FileSource(std::move(fd), static_cast<std::uint64_t>(status.st_size));
}

std::optional<FileSource> FileSource::OpenWindowsPath(std::u16string_view windowsPath) {
  const auto hostPath = sysroot::HostPath(windowsPath);
  if (!hostPath) return std::nullopt;
  return Open(*hostPath);
}

std::optional<std::size_t> FileSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::uint64_t at = offset + done;
    // pread takes a signed off_t, so offsets beyond INT64_MAX end the read short instead of
    // wrapping.
    if (at > static_cast<std::uint64_t>(INT64_MAX)) break;
    const ssize_t got = ::pread(fd_.Get(), out.data() + done, out.size() - done, static_cast<off_t>(at));
    if (got < 0) {
      // A read cut short by a signal with EINTR is retried at the same position.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::unique_ptr<std::uint8_t[]> TryAllocate(std::size_t size) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

}  // namespace zk::image
