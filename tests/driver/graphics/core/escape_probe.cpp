// zk_escape_probe PRINTER ESCAPE HEX-INPUT OUTPUT-SIZE: one ExtEscape on a DC
// of the printer of the sysroot $ZK_ROOT, as an application in a process of
// its own makes it; prints "result=N output=HEX". Exit code 1 when no DC can
// be made, 2 for wrong arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/text/utf.h"
#include "tests/support/hex_bytes.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const auto printer = zk::text::Utf8ToUtf16(argv[1]);
  if (!printer) return 2;
  const int escape = std::stoi(argv[2]);
  const std::vector<std::uint8_t> input = zk::test::HexBytes(argv[3]);
  std::vector<char> output(static_cast<std::size_t>(std::stoi(argv[4])));
  const HDC dc = CreateDCW(nullptr, printer->c_str(), nullptr, nullptr);
  if (dc == nullptr) return 1;
  const INT result = ExtEscape(dc, escape, static_cast<INT>(input.size()), reinterpret_cast<const char*>(input.data()),
                               static_cast<INT>(output.size()), output.data());
  DeleteDC(dc);
  std::printf("result=%d output=", result);
  for (const char c : output) std::printf("%02X", static_cast<unsigned char>(c));
  std::printf("\n");
  return 0;
}
