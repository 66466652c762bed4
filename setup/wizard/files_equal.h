// Byte-for-byte comparison of two files.
#pragma once

#include <string_view>

namespace zk::setup {

// 1 when both files exist, can be opened without sharing, and have the same
// size and bytes; 0 otherwise (a file another program holds open cannot be
// compared and is not equal).
int FilesEqual(std::u16string_view first, std::u16string_view second);

}  // namespace zk::setup
