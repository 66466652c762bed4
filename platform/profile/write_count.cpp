/*
 * Maps the eight-byte write count at the start of the lock file with MAP_SHARED, so a Store by one
 * process is seen by every other mapping of that file. Map makes the object, the move operations
 * hand the single mapping on, and the destructor unmaps it.
 */
#include "platform/profile/write_count.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <utility>

namespace zk::profile {

std::optional<WriteCount> WriteCount::Map(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  // Growing to the same length leaves a count another process wrote alone.
  if (info.st_size < static_cast<off_t>(sizeof(std::uint64_t)) &&
      ::ftruncate(fd, sizeof(std::uint64_t)) != 0) {
    return std::nullopt;
  }
  void* mapping = ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapping == MAP_FAILED) return std::nullopt;
  return WriteCount(static_cast<std::uint64_t*>(mapping), info.st_dev, info.st_ino);
}

WriteCount::WriteCount(WriteCount&& other) noexcept
    : count_(std::exchange(other.count_, nullptr)), device_(other.device_), inode_(other.inode_) {}

WriteCount& WriteCount::operator=(WriteCount&& other) noexcept {
  if (this != &other) {
    if (count_ != nullptr) ::munmap(count_, sizeof(std::uint64_t));
    count_ = std::exchange(other.count_, nullptr);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

WriteCount::~WriteCount() {
  if (count_ != nullptr) ::munmap(count_, sizeof(std::uint64_t));
}

// The mapping starts at file offset 0 and is page-aligned, so the count is aligned for atomic_ref
// and loads and stores are atomic across processes.
std::uint64_t WriteCount::Load() const { return std::atomic_ref(*count_).load(); }

void WriteCount::Store(std::uint64_t count) { std::atomic_ref(*count_).store(count); }

}  // namespace zk::profile
