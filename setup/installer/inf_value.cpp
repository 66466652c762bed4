/*
 * Reads one value of an information file through a buffer of a given size and keeps only the text
 * before its first NUL.
 */
#include "setup/installer/inf_value.h"

#include "platform/profile/profile.h"

#include <vector>

namespace zk::installer {

std::string ReadInfString(const char* section, const char* key, const std::string& file, DWORD size) {
  std::vector<char> buffer(size);
  const DWORD length = GetPrivateProfileStringA(section, key, "", buffer.data(), size, file.c_str());
  std::string value(buffer.data(), length);
  // Whatever length the call reports, any bytes from the first NUL on are dropped.
  if (const std::size_t nul = value.find('\0'); nul != std::string::npos) value.resize(nul);
  return value;
}

}  // namespace zk::installer
