#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/sysroot/sysroot.h"
#include "platform/system/user_language.h"

#include <charconv>
#include <string>

namespace zk::sysroot {

namespace {

// Where Windows keeps the machine's code pages.
constexpr std::u16string_view kCodePageKey = u"SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";
constexpr std::u16string_view kAnsiValue = u"ACP";
constexpr unsigned kJapaneseAnsiCodePage = 932;
constexpr unsigned kChineseAnsiCodePage = 936;

// A sysroot that names none is a system of its user's language: Chinese
// systems use the simplified Chinese code page, every other one the
// Japanese.
unsigned DefaultAnsiCodePage() {
  return system::UserLanguage() == system::Language::kChinese ? kChineseAnsiCodePage : kJapaneseAnsiCodePage;
}

}  // namespace

unsigned AnsiCodePage() {
  registry::RegKey key;
  std::u16string text;
  if (key.Open(HKEY_LOCAL_MACHINE, kCodePageKey, KEY_QUERY_VALUE) != 0 ||
      registry::GetString(key.Get(), kAnsiValue, text) != 0) {
    return DefaultAnsiCodePage();
  }
  std::string digits;
  for (const char16_t unit : text) {
    if (unit < u'0' || unit > u'9') {
      return DefaultAnsiCodePage();
    }
    digits += static_cast<char>(unit);
  }
  unsigned codePage = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), codePage);
  if (error != std::errc() || end != digits.data() + digits.size() || codePage == 0) {
    return DefaultAnsiCodePage();
  }
  return codePage;
}

void SetAnsiCodePage(unsigned codePage) {
  registry::RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, kCodePageKey, KEY_SET_VALUE) != 0) {
    return;
  }
  const std::string digits = std::to_string(codePage);
  registry::SetString(key.Get(), kAnsiValue, std::u16string(digits.begin(), digits.end()));
}

}  // namespace zk::sysroot
