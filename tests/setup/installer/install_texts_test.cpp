/*
 * Checks the installer's text table: each text is looked up by id, language and code page, and an
 * id with no text gives "?". FormatText fills in arguments and passes their bytes through
 * unchanged, and the Japanese and Chinese tables hold every English text with the same format
 * conversions.
 */
#include "setup/installer/install_texts.h"

#include <gtest/gtest.h>

namespace zk::installer {
namespace {

TEST(InstallTextsTest, TextsByNumberAndLanguage) {
  EXPECT_EQ(LoadText(TextId::kDamagedFile, Language::kEnglish, 932), "Damaged file, or NO Information file.");
  EXPECT_EQ(LoadText(TextId::kInfSuffix, Language::kEnglish, 932), "E.INF");
  EXPECT_EQ(LoadText(TextId::kInfSuffix, Language::kJapanese, 932), "J.INF");
  // The suffix depends on the language only: Chinese still gives "C.INF" when the code page passed
  // is 1252.
  EXPECT_EQ(LoadText(TextId::kInfSuffix, Language::kChinese, 1252), "C.INF");
  // A number that no text has comes back as the "?" placeholder rather than failing.
  EXPECT_EQ(LoadText(static_cast<TextId>(3), Language::kEnglish, 932), "?");
  EXPECT_EQ(LoadText(TextId::kBadFolder, Language::kEnglish, 1252),
            "Assign a correct drive and path, e.g. C:\\Soft\\.");
}

TEST(InstallTextsTest, FormatTextKeepsAnsiArguments) {
  // The argument's bytes must come out as given, with no conversion through the code page, so a
  // multibyte sequence survives inside the quotes.
  EXPECT_EQ(FormatText(TextId::kEntryInUse, Language::kEnglish, 932, std::string_view("\x83\x5C" "App")),
            "The uninstall entry already used by '\x83\x5C" "App'. Please uninstall it.");
  EXPECT_EQ(FormatText(TextId::kEntryInUse, Language::kEnglish, 1252, std::string_view("Caf\xE9")),
            "The uninstall entry already used by 'Caf\xE9'. Please uninstall it.");
  EXPECT_EQ(FormatText(TextId::kFreeSpace, Language::kEnglish, 932, 99u),
            "Free space of the assigned drive is 99 MB.  Do you continue the installation?");
}

// Every text is there in every language, in the language's own code page,
// with the same format arguments in the same order as the English one.
TEST(InstallTextsTest, EveryLanguageHasEveryTextWithTheSameArguments) {
  const auto arguments = [](const std::string& text) {
    std::string found;
    // Collects the character after each '%' and resumes two characters later, so "%s is %u MB"
    // gives "su" and a literal "%%" counts once as '%'.
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2)) {
      if (at + 1 < text.size()) found += text[at + 1];
    }
    return found;
  };
  struct Case {
    Language language;
    unsigned codePage;
  };
  // Each language is checked in its own code page, and the English text is loaded in that same
  // code page.
  for (const Case c : {Case{Language::kJapanese, 932}, Case{Language::kChinese, 936}}) {
    for (int number = 1; number <= 38; ++number) {
      const auto id = static_cast<TextId>(number);
      const std::string english = LoadText(id, Language::kEnglish, c.codePage);
      // Numbers with no English text are skipped, so gaps in the numbering are allowed.
      if (english == "?") continue;
      SCOPED_TRACE(number);
      const std::string text = LoadText(id, c.language, c.codePage);
      EXPECT_NE(text, "?");
      EXPECT_EQ(arguments(text), arguments(english));
    }
  }
  // The formatted Japanese text must equal the UTF-16 literal converted to code page 932, with the
  // number put in place.
  EXPECT_EQ(FormatText(TextId::kFreeSpace, Language::kJapanese, 932, 99u),
            text::Utf16ToAnsi(u"指定したドライブの空き容量は 99 MB です。インストールを続けますか?", 932));
}

}  // namespace
}  // namespace zk::installer
