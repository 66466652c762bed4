#include "platform/fileapi/file_sharing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zk::files::detail {

namespace {

// Far past any data a file of the sysroot holds, below the largest offset.
constexpr off_t kMarkerBase = off_t{0x7FFFFFFF00000000};
constexpr unsigned kKinds = 3;

off_t HasMarker(unsigned kind) { return kMarkerBase + kind; }
off_t DeniesMarker(unsigned kind) { return kMarkerBase + kKinds + kind; }

// Whether any other open file description holds a lock on the byte.
bool Marked(int fd, off_t offset) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = offset;
  probe.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) {
    return true;  // cannot tell: count it as held, never as free
  }
  return probe.l_type != F_UNLCK;
}

bool Mark(int fd, off_t offset) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

SharingGate::SharingGate(int fd) {
  // A descriptor of its own: the flock belongs to this open, not to the
  // handle's, so closing the gate never drops another lock.
  const int own = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (own < 0) {
    return;
  }
  int result;
  do {
    result = ::flock(own, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(own);
    return;
  }
  fd_ = own;
}

SharingGate::~SharingGate() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool Compatible(int fd, unsigned access, unsigned share) {
  for (unsigned kind = 0; kind < kKinds; ++kind) {
    const unsigned bit = 1u << kind;
    if ((access & bit) != 0 && Marked(fd, DeniesMarker(kind))) {
      return false;  // someone refuses this kind of access
    }
    if ((share & bit) == 0 && Marked(fd, HasMarker(kind))) {
      return false;  // someone has the access this opener refuses
    }
  }
  return true;
}

bool Grant(int fd, unsigned access, unsigned share) {
  for (unsigned kind = 0; kind < kKinds; ++kind) {
    const unsigned bit = 1u << kind;
    if ((access & bit) != 0 && !Mark(fd, HasMarker(kind))) {
      return false;
    }
    if ((share & bit) == 0 && !Mark(fd, DeniesMarker(kind))) {
      return false;
    }
  }
  return true;
}

}  // namespace zk::files::detail
