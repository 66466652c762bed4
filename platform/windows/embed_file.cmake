# Writes OUT, a C++ source holding the bytes of file IN as
#   namespace zk::embedded { extern const std::span<const std::uint8_t> SYMBOL; }
# Run by zk_embed_file at build time.
file(READ "${IN}" hex HEX)
file(SIZE "${IN}" size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUT}.tmp" "// Made from ${IN}; do not edit.\n#include <cstdint>\n#include <span>\n\nnamespace zk::embedded {\nnamespace {\nconstexpr std::uint8_t kBytes[${size}] = {\n  ${bytes}\n};\n}  // namespace\nextern const std::span<const std::uint8_t> ${SYMBOL}(kBytes);\n}  // namespace zk::embedded\n")
file(RENAME "${OUT}.tmp" "${OUT}")
