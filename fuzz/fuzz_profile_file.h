// An input's bytes as a file the profile calls read, in the code page the
// input's first byte chooses (odd: 1252, even: 932).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/profile/profile.h"
#include "platform/sysroot/sysroot.h"

namespace zk::fuzz {

// Makes the chosen code page the sysroot's and answers it.
inline unsigned UseInputCodePage(std::uint8_t choice) {
  const unsigned codePage = (choice & 1) != 0 ? 1252 : 932;
  static unsigned current = 0;
  if (current != codePage) {
    sysroot::SetAnsiCodePage(codePage);
    current = codePage;
  }
  return codePage;
}

// Writes `head` and then the bytes as the file, and makes the profile calls
// read it afresh.
inline void WriteProfileFile(const std::filesystem::path& host, std::string_view head, const std::uint8_t* data,
                             std::size_t size) {
  {
    // A new file, not the old one cut to nothing: ext4 writes a file
    // truncated and written again to disk when it is closed, which costs
    // more than the whole input under load.
    std::error_code ignored;
    std::filesystem::remove(host, ignored);
    std::ofstream file(host, std::ios::binary | std::ios::trunc);
    file << head;
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);  // forget the parsed file
}

}  // namespace zk::fuzz
