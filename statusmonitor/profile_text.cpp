#include "statusmonitor/profile_text.h"

#include <algorithm>
#include <fstream>

namespace zk::statmon {
namespace {

// The INI file is a few lines; a bigger one is not read past this.
constexpr std::size_t kMaxLines = 10000;

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::string ReadProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::size_t limit) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  bool inSection = false;
  for (std::size_t n = 0; n < kMaxLines && std::getline(in, line); ++n) {
    const std::string_view text = Trim(line);
    if (text.starts_with('[')) {
      const auto end = text.find(']');
      inSection = end != std::string_view::npos && SameName(Trim(text.substr(1, end - 1)), section);
      continue;
    }
    const auto equals = text.find('=');
    if (!inSection || equals == std::string_view::npos || !SameName(Trim(text.substr(0, equals)), key)) continue;
    std::string_view value = Trim(text.substr(equals + 1));
    return std::string(Trim(value.substr(0, std::min(value.size(), limit))));
  }
  return {};
}

}  // namespace zk::statmon
