// The wizard's resources for one language: its string table, the texts and
// places that differ between the Japanese build (ZKSetupW64) and the English
// one (ZKSetupW), and the dialog font. Every text is UTF-16.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zk::setup {

// String resource ids the pages and the protocol use by name.
namespace text {
inline constexpr int kSetupFile = 11;
inline constexpr int kInstallTitle = 201;    // "%s": the product
inline constexpr int kUninstallTitle = 202;  // "%s": the product
inline constexpr int kNoSupportLibrary = 203;
inline constexpr int kBadSetupFile = 204;
inline constexpr int kNoSpooler = 205;
inline constexpr int kNoPrinterEntry = 206;
inline constexpr int kShareForbidden = 301;  // the characters a share name may not hold
inline constexpr int kWelcome = 302;         // "%s": the product
inline constexpr int kWelcomeNote = 303;
inline constexpr int kInstallDone = 313;
inline constexpr int kInstallCancelled = 314;
inline constexpr int kCancelInstall = 316;
inline constexpr int kNoAdminRight = 322;
inline constexpr int kNoPrinterName = 323;
inline constexpr int kPrinterNameUsed = 324;
inline constexpr int kPrinterNameBad = 325;
inline constexpr int kNoPort = 326;
inline constexpr int kNoMonitor = 327;
inline constexpr int kShareNameUsed = 328;
inline constexpr int kShareNameBad = 329;
inline constexpr int kCancelUninstall = 414;
}  // namespace text

struct StringEntry {
  int id;
  std::u16string_view text;
};

// What a build shows: texts of its string table and of its dialogs.
struct WizardLanguage {
  bool japanese;
  std::u16string_view fontFace;  // the dialogs' font, 9 points
  std::span<const StringEntry> strings;
  // Control texts of the dialogs, by control id (the hint lines too).
  std::span<const StringEntry> controls;
  int welcomeNoteY, welcomeNoteHeight;  // control 2107
  // The pages' hint lines; the Japanese hints take three lines of the page
  // font where the English take two.
  int hintY, hintHeight;
  // The logo bitmap's size (resource 3001).
  int logoWidth, logoHeight;

  // String `id`; empty when the table has none.
  std::u16string_view String(int id) const;
  std::u16string_view Control(int id) const;
};

extern const WizardLanguage kJapaneseWizard;
extern const WizardLanguage kEnglishWizard;

// The engines' own strings (their status lines and questions), held beside
// the engines; consulted after the table above.
std::span<const StringEntry> EngineStrings(bool japanese);

}  // namespace zk::setup
