/*
 * Reads one INI value: the section and key go from the ANSI code page to UTF-16, the file is read
 * through the platform's INI reader, and the found value goes back to ANSI bytes cut to the limit.
 */
#include "statusmonitor/profile_text.h"

#include <algorithm>

#include "platform/profile/ini_file.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "platform/win32/errors.h"

namespace zk::statmon {

std::string ReadProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::size_t limit) {
  return TryReadProfileText(file, section, key, limit).value_or(std::string());
}

std::optional<std::string> TryReadProfileText(const std::filesystem::path& file, std::string_view section,
                                              std::string_view key, std::size_t limit) {
  const unsigned codePage = sysroot::AnsiCodePage();
  const auto wideSection = text::AnsiToUtf16(section, codePage);
  const auto wideKey = text::AnsiToUtf16(key, codePage);
  // A section or key that cannot be converted counts as a missing key, giving empty text rather
  // than nullopt.
  if (!wideSection || !wideKey) return std::string();
  DWORD error = 0;
  const auto ini = profile::ReadIniFile(file, error);
  // Only a missing file or path counts as an empty value. Any other read error gives nullopt,
  // which ReadProfileText turns into empty text.
  if (!ini) return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? std::optional<std::string>(std::string())
                                                                                   : std::nullopt;
  const auto value = ini->document.Value(*wideSection, *wideKey);
  if (!value) return std::string();
  auto bytes = text::Utf16ToAnsi(*value, codePage);
  if (!bytes) return std::string();
  bytes->resize(std::min(bytes->size(), limit));
  return std::move(*bytes);
}

}  // namespace zk::statmon
