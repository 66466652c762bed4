#include "printeraccess/certconv/error_file.h"

#include "printeraccess/certconv/certconv_exports.h"

#include <array>
#include <string_view>

namespace zk::certconv {

namespace {

// The longest first line looked at, as the system read it.
constexpr std::size_t kMaxLine = 510;

}  // namespace

std::int32_t EvaluateErrorFile(const WorkFolder& folder) {
  std::array<std::uint8_t, kMaxLine> buffer{};
  const FileRead read = folder.ReadFile(kErrorFile, buffer);
  switch (read.failure) {
    case FileRead::Failure::kOpen:
    case FileRead::Failure::kClose: return kArgumentOrFileError;
    case FileRead::Failure::kRead: return kConversionFailed;
    case FileRead::Failure::kNone: break;
  }

  // The system read the file as text, where "\r\n" ends a line as "\n" does.
  const std::string_view text(reinterpret_cast<const char*>(buffer.data()), read.size);
  const std::string_view line = kWrongPasswordLine;
  if (!text.starts_with(line)) return kConversionFailed;
  const std::string_view end = text.substr(line.size());
  return end.starts_with("\n") || end.starts_with("\r\n") ? kWrongPassword : kConversionFailed;
}

}  // namespace zk::certconv
