// A user who means harm to the others' printing, for the queue tests:
//   spool_locker FOLDER...
// Takes every lock it can on every file under the folders: an exclusive
// flock, and a POSIX lock over the whole file (a write lock where it may
// write the file, else a read lock; one per open file, which conflicts with
// both kinds the kernel has). Says "held N" with the count of files it
// locked, then keeps the locks until its standard input ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

bool LockWhole(int fd, int command, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return ::fcntl(fd, command, &range) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<int> held;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(argv[i], error)) {
      if (!entry.is_regular_file(error)) continue;
      bool writable = true;
      int fd = ::open(entry.path().c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0) {
        writable = false;
        fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
      }
      if (fd < 0) continue;
      const short type = writable ? F_WRLCK : F_RDLCK;
      const bool whole = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      if (LockWhole(fd, F_OFD_SETLK, type) || whole) {
        held.push_back(fd);
      } else {
        ::close(fd);
      }
    }
  }
  std::printf("held %zu\n", held.size());
  std::fflush(stdout);
  char byte = 0;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  return 0;
}
