// Creates the file its argument names (a Windows path of the sysroot): the
// trace of a command line that ran.
#include "platform/fileapi/fileapi.h"
#include "platform/text/utf.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::u16string path = zk::text::Widen(argv[1]);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(file);
  return 0;
}
