// Where the readers of outside files get their bytes: an open file, or memory
// (tests and fuzzing). A reader sees the real size and short or failed reads
// exactly as a file gives them.
#pragma once

#include "platform/posix/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace zk::image {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The real size in bytes.
  virtual std::uint64_t Size() const = 0;

  // Fills `out` from `offset` until it is full or the source ends; the bytes
  // read, or nullopt when a read fails.
  virtual std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

 protected:
  ByteSource() = default;
  ByteSource(const ByteSource&) = default;
  ByteSource& operator=(const ByteSource&) = default;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// An existing regular file opened read-only. Anything else (missing, a
// folder, a pipe or device, no access) does not open: a pipe would block the
// driver and a device has no size to check.
class FileSource final : public ByteSource {
 public:
  static std::optional<FileSource> Open(const std::filesystem::path& hostPath);
  // A Windows path of a record, mapped through the sysroot.
  static std::optional<FileSource> OpenWindowsPath(std::u16string_view windowsPath);

  FileSource(FileSource&& other) noexcept = default;
  FileSource& operator=(FileSource&& other) noexcept = default;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override = default;

  std::uint64_t Size() const override { return size_; }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  FileSource(posix::UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

  posix::UniqueFd fd_;
  std::uint64_t size_ = 0;
};

// A buffer of `size` bytes, uninitialised; nullptr when the memory is not
// there, which the readers report as their memory error.
std::unique_ptr<std::uint8_t[]> TryAllocate(std::size_t size);

}  // namespace zk::image
