/*
 * Maps message ids to fixed English texts and shows them in message boxes. The texts are held in a
 * constant table of id/text pairs that LoadText searches from the start, returning a copy of the
 * first match cut to kTextChars-1 characters. ShowMessage and AskQuestion load a text and show it
 * with MessageBoxW, using the printer name as the caption. Several ids share one text through
 * named constants.
 */
#include "driver/ui/string_table.h"

#include <array>
#include <string_view>

namespace zk::ui {

namespace {

// One id/text pair; the text views a string constant that lives for the whole program.
struct StringEntry {
  int id;
  std::u16string_view text;
};

// Shared texts, each used by several ids: for example, both 421 and 521 use the integer range
// text.
constexpr std::u16string_view kIntegerRange = u"Please enter an integer between 1 and 999.";
constexpr std::u16string_view kEnergies =
    u"The value you specified is invalid.\n<Requirements>\n1. between 1 and 255\n2. E1>=E2>=E3";
constexpr std::u16string_view kBadName = u"The name you specified is invalid, or already exists.";
constexpr std::u16string_view kBadFile = u"The file you specified is invalid.";
constexpr std::u16string_view kBadColour =
    u"The color you specified is invalid.\nPlease specify the color other than the black and white.";

// The ids are in no particular order, so LoadText scans the whole table for each lookup.
constexpr std::array kStrings{
    StringEntry{411, u"X"},
    StringEntry{511, u"X"},
    StringEntry{412, u"Y"},
    StringEntry{512, u"Y"},
    StringEntry{413, u"W"},
    StringEntry{513, u"W"},
    StringEntry{414, u"H"},
    StringEntry{514, u"H"},
    StringEntry{415, u"Side"},
    StringEntry{515, u"Side"},
    StringEntry{416, u"Ink"},
    StringEntry{516, u"Ink"},
    StringEntry{421, kIntegerRange},
    StringEntry{521, kIntegerRange},
    StringEntry{431, u"Please enter a value between 0.00 and 85.1 [X]"},
    StringEntry{432, u"Please enter a value between 0.00 and 53.5 [Y]"},
    StringEntry{433, u"Please enter a value between 0.10 and 85.2 [W]"},
    StringEntry{434, u"Please enter a value between 0.10 and 53.6 [H]"},
    StringEntry{435, u"Please enter a value 85.2 or less [X+W]"},
    StringEntry{436, u"Please enter a value 53.6 or less [Y+H]"},
    StringEntry{437, kEnergies},
    StringEntry{537, kEnergies},
    StringEntry{441, kBadName},
    StringEntry{541, kBadName},
    StringEntry{667, kBadName},
    StringEntry{442, kBadFile},
    StringEntry{444, kBadFile},
    StringEntry{542, kBadFile},
    StringEntry{653, kBadFile},
    StringEntry{668, kBadFile},
    StringEntry{443, kBadColour},
    StringEntry{666, kBadColour},
    StringEntry{531, u"Please enter a value between 0.00 and 87.4 [X]"},
    StringEntry{532, u"Please enter a value between 0.00 and 55.9 [Y]"},
    StringEntry{533, u"Please enter a value between 0.10 and 87.5 [W]"},
    StringEntry{534, u"Please enter a value between 0.10 and 56.0 [H]"},
    StringEntry{535, u"Please enter a value 87.5 or less [X+W]"},
    StringEntry{536, u"Please enter a value 56.0 or less [H+Y]"},
    StringEntry{617, u"Name"},
    StringEntry{661, u"Name"},
    StringEntry{618, u"Path"},
    StringEntry{651, u"Are you sure you want to load the settings?"},
    StringEntry{652, u"Are you sure you want to save the settings to the file?"},
    StringEntry{654, u"The file you specified cannot be created."},
    StringEntry{655, u"The data cannot be written."},
    StringEntry{662, u"File"},
    StringEntry{663, u"X"},
    StringEntry{664, u"Y"},
    StringEntry{665, u"Side"},
    StringEntry{669, u"Please enter a value between 0.00 and 87.4"},
};

}  // namespace

std::u16string LoadText(int id) {
  for (const StringEntry& entry : kStrings) {
    // Each lookup makes an owned copy, so c_str() is terminated; a text longer than 259 characters
    // loses the rest.
    if (entry.id == id) return std::u16string(entry.text.substr(0, kTextChars - 1));
  }
  // An unknown id gives an empty string, and its message box then shows an empty text.
  return {};
}

int ShowMessage(HWND owner, const std::u16string& printerName, int id) {
  const std::u16string text = LoadText(id);
  // MessageBoxW's result is returned unchanged; zero means the box could not be shown.
  return MessageBoxW(owner, text.c_str(), printerName.c_str(), MB_ICONERROR | MB_SETFOREGROUND);
}

int AskQuestion(HWND owner, const std::u16string& printerName, int id) {
  const std::u16string text = LoadText(id);
  // Returns IDYES or IDNO, or zero when the box could not be shown.
  return MessageBoxW(owner, text.c_str(), printerName.c_str(), MB_ICONQUESTION | MB_YESNO | MB_SETFOREGROUND);
}

}  // namespace zk::ui
