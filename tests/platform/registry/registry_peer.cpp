// The other process of the registry tests. Works on HKEY_CURRENT_USER\<key>:
//   set-string KEY NAME TEXT | get-string KEY NAME
//   set-dword KEY NAME NUMBER | get-dword KEY NAME
//   add-values KEY PREFIX COUNT   (PREFIX0.. as REG_DWORD 0..; starts once
//                                  its standard input is closed, so that a
//                                  test can start several at once)
// Prints what it read, or "error N" and exits 1 when a call fails.
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/text/utf.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

int Fail(LONG error) {
  std::printf("error %d\n", static_cast<int>(error));
  return 1;
}

void WaitForStart() {
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zk::registry;
  if (argc < 4) {
    return 2;
  }
  const std::string command = argv[1];
  const std::u16string keyPath = zk::text::Widen(argv[2]);
  const std::u16string name = zk::text::Widen(argv[3]);
  if (command == "add-values") {
    WaitForStart();
  }
  RegKey key;
  if (const LONG error = key.Create(HKEY_CURRENT_USER, keyPath)) {
    return Fail(error);
  }
  LONG error = 0;
  if (command == "set-string" && argc == 5) {
    error = SetString(key.Get(), name, zk::text::Widen(argv[4]));
  } else if (command == "set-dword" && argc == 5) {
    error = SetDword(key.Get(), name, static_cast<DWORD>(std::stoul(argv[4])));
  } else if (command == "get-string") {
    std::u16string text;
    if ((error = GetString(key.Get(), name, text)) == 0) {
      std::printf("%s\n", zk::text::Narrow(text).c_str());
    }
  } else if (command == "get-dword") {
    DWORD value = 0;
    if ((error = GetDword(key.Get(), name, value)) == 0) {
      std::printf("%u\n", value);
    }
  } else if (command == "add-values" && argc == 5) {
    const unsigned count = static_cast<unsigned>(std::stoul(argv[4]));
    for (unsigned i = 0; i < count && error == 0; ++i) {
      error = SetDword(key.Get(), name + zk::text::Widen(std::to_string(i)), i);
    }
  } else {
    return 2;
  }
  return error == 0 ? 0 : Fail(error);
}
