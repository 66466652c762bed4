// Holds a file of the sysroot open with the access and sharing given, says
// "held" on its standard output and waits until its input closes: another
// process's handle for the sharing tests.
//   zkfileholder <windows path> <access: r|w|rw|d> <share: any of r w d, or 0>
#include "platform/fileapi/fileapi.h"
#include "platform/text/utf.h"
#include "platform/win32/last_error.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  DWORD access = 0;
  for (const char c : std::string_view(argv[2])) {
    access |= c == 'r' ? GENERIC_READ : c == 'w' ? GENERIC_WRITE : c == 'd' ? DELETE : 0;
  }
  DWORD share = 0;
  for (const char c : std::string_view(argv[3])) {
    share |= c == 'r' ? FILE_SHARE_READ : c == 'w' ? FILE_SHARE_WRITE : c == 'd' ? FILE_SHARE_DELETE : 0;
  }
  const std::u16string path = zk::text::Widen(argv[1]);
  HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("error %u\n", GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  char byte;
  while (::read(0, &byte, 1) > 0) {
  }
  CloseHandle(file);
  return 0;
}
