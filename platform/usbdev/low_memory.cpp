/*
 * Maps whole anonymous pages, adding MAP_32BIT when low addresses are asked for, and unmaps them
 * when the owner is destroyed or overwritten by a move. Size reports the requested length, while
 * mapped_ keeps the page-rounded length that munmap needs.
 */
#include "platform/usbdev/low_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace zk::usb {

LowMemory LowMemory::Allocate(std::size_t size, bool below4GiB) {
  LowMemory memory;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // A zero size still maps one page, so a successful allocation is never null; with 4096-byte
  // pages, 5000 rounds up to 8192.
  const std::size_t mapped = (std::max<std::size_t>(size, 1) + page - 1) / page * page;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
  if (below4GiB) flags |= MAP_32BIT;
  void* data = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (data == MAP_FAILED) return memory;
  memory.data_ = static_cast<std::byte*>(data);
  memory.size_ = size;
  memory.mapped_ = mapped;
  return memory;
}

LowMemory::LowMemory(LowMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

LowMemory& LowMemory::operator=(LowMemory&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::munmap(data_, mapped_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

LowMemory::~LowMemory() {
  if (data_ != nullptr) ::munmap(data_, mapped_);
}

}  // namespace zk::usb
