// The platform's own words: the buttons of message boxes, property sheets
// and wizards, and the texts of the common dialogs, in the user's language
// (zk::system::UserLanguage), as a real system shows its own in the
// language its user chose. "&" marks a button's access key.
#pragma once

#include "platform/system/user_language.h"

#include <string_view>

namespace zk::windows {

struct SystemWords {
  // Message-box and dialog buttons.
  std::u16string_view ok, cancel, yes, no, abort, retry, ignore;
  // A message box's caption when the program gives none.
  std::u16string_view error;
  // The face message boxes and the common dialogs draw in.
  std::u16string_view boxFont;
  // Wizards and property sheets.
  std::u16string_view back, next, finish, apply, close;
  // A property sheet's caption without one of its own, and what
  // PSH_PROPTITLE adds after the program's.
  std::u16string_view properties, propertiesSuffix;
  // The open and save dialogs: their captions, their OK buttons, the name
  // field's label, and what follows the typed name in their two questions.
  std::u16string_view openTitle, saveTitle, openButton, saveButton, fileName, fileNotFound, fileExists;
  // The label of the folder a file dialog shows.
  std::u16string_view lookIn, saveIn;
  // The colour dialog.
  std::u16string_view colourTitle, basicColours, customColours, defineCustomColours, red, green, blue, addCustomColour;
  // The folder browser.
  std::u16string_view browseFolderTitle, folder;
};

const SystemWords& SystemWordsOf(system::Language language);
// The words of the user's language now.
const SystemWords& Words();

}  // namespace zk::windows
