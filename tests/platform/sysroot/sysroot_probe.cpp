// Prints the sysroot, the library folder and the ANSI code page this process
// sees, one "name=value" line each.
#include "platform/sysroot/sysroot.h"

#include <cstdio>

int main() {
  std::printf("root=%s\n", zk::sysroot::Root().c_str());
  std::printf("libdir=%s\n", zk::sysroot::LibraryDirectory().c_str());
  std::printf("acp=%u\n", zk::sysroot::AnsiCodePage());
  return 0;
}
