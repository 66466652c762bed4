// The installer's texts, by number, in the languages of its user interface.
// One row per number holds every language's text, so the tables cannot
// drift apart; a text a language does not have loads as "?".
#pragma once

#include "platform/system/user_language.h"
#include "platform/text/ansi.h"
#include "platform/text/format.h"

#include <concepts>
#include <string>
#include <string_view>

namespace zk::installer {

using Language = system::Language;

// The numbers callers name; the table holds the texts.
enum class TextId : int {
  kDamagedFile = 1,
  kEntryInUse = 2,
  kFolderIsFile = 5,
  kFolderFailed = 6,
  kAssignFolder = 7,
  kInstallTitle = 8,
  kUseMenuItem = 9,
  kRootFolder = 11,
  kBadFolder = 12,
  kFreeSpace = 14,
  kFileInUse = 18,
  kCopyFailed = 21,
  kInstallSucceeded = 22,
  kUninstallFileFailed = 24,
  kAskUninstallFile = 25,
  kFolderDeleteFailed = 26,
  kBadRegSection = 27,
  kUninstallEntryFailed = 28,
  kUninstallTitle = 29,
  kUninstalled = 30,
  kFilesLeft = 31,
  kWillUninstall = 32,
  kCloseResident = 33,
  kUninstallerFailed = 34,
  kInstallCompleted = 35,
  kInstallInterrupted = 36,
  kInfSuffix = 37,
  kOldWindows = 38,
};

// The text in the code page, "?" when the language has none.
std::string LoadText(TextId id, Language language, unsigned codePage);

namespace texts_detail {

std::u16string Wide(std::string_view ansi, unsigned codePage);

inline std::u16string FormatArgument(std::string_view text, unsigned codePage) { return Wide(text, codePage); }
template <std::integral Integer>
Integer FormatArgument(Integer value, unsigned) {
  return value;
}

}  // namespace texts_detail

// The text used as a printf-style format (%s for ANSI text, %u and %d for
// numbers), the result in the code page.
template <class... Args>
std::string FormatText(TextId id, Language language, unsigned codePage, const Args&... args) {
  const std::u16string format = texts_detail::Wide(LoadText(id, language, codePage), codePage);
  return text::Utf16ToAnsiReplacing(
      text::Format(format, texts_detail::FormatArgument(args, codePage)...), codePage);
}

}  // namespace zk::installer
