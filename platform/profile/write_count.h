// The count of profile writes of every process of a sysroot, kept in the
// first eight bytes of the profile lock file and mapped into each process, so
// that checking it costs a memory load rather than opening the file.
//
// A writer makes the count odd before it replaces a file and even again
// after; a reader that finds the same even count before and after looking at
// a file knows that no write of this store came in between.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace zk::profile {

class WriteCount {
 public:
  // Maps the count of the lock file open read-write as `fd`, growing a new
  // file to hold it. Empty when the file cannot be mapped. The mapping keeps
  // that open file, and any lock taken through it, until it is unmapped.
  static std::optional<WriteCount> Map(int fd);

  WriteCount(WriteCount&& other) noexcept;
  WriteCount& operator=(WriteCount&& other) noexcept;
  WriteCount(const WriteCount&) = delete;
  WriteCount& operator=(const WriteCount&) = delete;
  ~WriteCount();

  // Whether this is the count of the file with that identity (a lock file
  // removed and made again is another file).
  bool Of(dev_t device, ino_t inode) const { return device == device_ && inode == inode_; }
  std::uint64_t Load() const;
  // Only under the writers' lock.
  void Store(std::uint64_t count);

 private:
  WriteCount(std::uint64_t* count, dev_t device, ino_t inode) : count_(count), device_(device), inode_(inode) {}

  std::uint64_t* count_ = nullptr;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace zk::profile
