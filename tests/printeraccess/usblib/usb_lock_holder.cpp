// Holds what every local user may hold of the USB library's shared section,
// as a user who means the others harm would: an exclusive lock on each file
// named (a shared one where another process's shared lock stands), and with "--section NAME" a shared memory object of its own at that
// name first. Says "held" once it holds them all and lets go when its
// standard input ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string section;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--section") == 0 && i + 1 < argc) {
      section = argv[++i];
      const int fd = ::shm_open(section.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
      if (fd < 0 || ::ftruncate(fd, 4096) != 0) return 2;
      continue;
    }
    const int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0 || (::flock(fd, LOCK_EX | LOCK_NB) != 0 && ::flock(fd, LOCK_SH) != 0)) return 2;
  }
  std::printf("held\n");
  std::fflush(stdout);
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  if (!section.empty()) ::shm_unlink(section.c_str());
  return 0;
}
