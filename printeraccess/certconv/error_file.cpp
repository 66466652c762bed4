#include "printeraccess/certconv/error_file.h"

#include "printeraccess/certconv/certconv_exports.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

namespace zk::certconv {

namespace {

// The longest first line looked at, as the system read it.
constexpr std::size_t kMaxLine = 510;

}  // namespace

std::int32_t EvaluateErrorFile(const WorkFolder& folder) {
  posix::UniqueFd file = folder.Open(kErrorFile);
  if (!file) return kArgumentOrFileError;

  std::array<char, kMaxLine> buffer{};
  std::size_t filled = 0;
  bool readFailed = false;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(file.Get(), buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readFailed = true;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (::close(file.Release()) != 0) return kArgumentOrFileError;
  if (readFailed) return kConversionFailed;

  // The system read the file as text, where "\r\n" ends a line as "\n" does.
  const std::string_view text(buffer.data(), filled);
  const std::string_view line = kWrongPasswordLine;
  if (!text.starts_with(line)) return kConversionFailed;
  const std::string_view end = text.substr(line.size());
  return end.starts_with("\n") || end.starts_with("\r\n") ? kWrongPassword : kConversionFailed;
}

}  // namespace zk::certconv
