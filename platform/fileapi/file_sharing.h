// Sharing modes across every process of the sysroot, kept by the files
// themselves: each open handle holds shared OFD locks on marker bytes far
// beyond any file's data, one per kind of access it has and one per kind it
// denies to others. The kernel drops them when the handle's descriptor
// closes, also when its process dies, so no stale record can outlive an
// opener. A check and the markers it grants are taken under an exclusive
// flock on the file, so two openers cannot both pass.
#pragma once

#include "platform/win32/types.h"

namespace zk::files::detail {

// Kinds of access, as bits: read, write, delete.
inline constexpr unsigned kAccessRead = 1;
inline constexpr unsigned kAccessWrite = 2;
inline constexpr unsigned kAccessDelete = 4;

// Held while checking and granting; released when destroyed.
class SharingGate {
 public:
  // Locks the file `fd` is open on (any open mode). False when it cannot.
  explicit SharingGate(int fd);
  ~SharingGate();
  SharingGate(const SharingGate&) = delete;
  SharingGate& operator=(const SharingGate&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// True when a new opener asking for `access` and sharing `share` (bits as
// above, FILE_SHARE_* have the same values) conflicts with no handle already
// open on the file of `fd`. Call under a SharingGate.
bool Compatible(int fd, unsigned access, unsigned share);

// Puts this handle's markers on its descriptor, which must be open for
// reading. Call under a SharingGate after Compatible.
bool Grant(int fd, unsigned access, unsigned share);

}  // namespace zk::files::detail
