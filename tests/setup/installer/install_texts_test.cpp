#include "setup/installer/install_texts.h"

#include <gtest/gtest.h>

namespace zk::installer {
namespace {

TEST(InstallTextsTest, TextsByNumberAndLanguage) {
  EXPECT_EQ(LoadText(TextId::kDamagedFile, Language::kEnglish, 932), "Damaged file, or NO Information file.");
  EXPECT_EQ(LoadText(TextId::kInfSuffix, Language::kEnglish, 932), "E.INF");
  EXPECT_EQ(LoadText(TextId::kInfSuffix, Language::kJapanese, 932), "J.INF");
  EXPECT_EQ(LoadText(TextId::kInfSuffix, Language::kChinese, 1252), "C.INF");
  EXPECT_EQ(LoadText(static_cast<TextId>(3), Language::kEnglish, 932), "?");
  EXPECT_EQ(LoadText(TextId::kBadFolder, Language::kEnglish, 1252),
            "Assign a correct drive and path, e.g. C:\\Soft\\.");
}

TEST(InstallTextsTest, FormatTextKeepsAnsiArguments) {
  EXPECT_EQ(FormatText(TextId::kEntryInUse, Language::kEnglish, 932, std::string_view("\x83\x5C" "App")),
            "The uninstall entry already used by '\x83\x5C" "App'. Please uninstall it.");
  EXPECT_EQ(FormatText(TextId::kEntryInUse, Language::kEnglish, 1252, std::string_view("Caf\xE9")),
            "The uninstall entry already used by 'Caf\xE9'. Please uninstall it.");
  EXPECT_EQ(FormatText(TextId::kFreeSpace, Language::kEnglish, 932, 99u),
            "Free space of the assigned drive is 99 MB.  Do you continue the installation?");
}

}  // namespace
}  // namespace zk::installer
