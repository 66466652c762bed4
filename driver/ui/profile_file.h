// Saving the device-mode record as a printer profile file and loading it
// back, through the profile calls. A load is all or nothing: every key is
// read and checked, and the record changes only when all of them passed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/settings/devmode_layout.h"

namespace zk::ui::profile {

// The Setup page's controls at the moment of saving.
struct SetupValues {
  bool portrait = false;
  std::int32_t copies = 1;
  bool turnOver = false;
};

struct ProfileEntry {
  std::u16string_view section;
  std::u16string key;
  std::u16string value;
};

// Every key a save writes, in the order it writes them.
std::vector<ProfileEntry> ProfileEntries(const settings::PrivateDevmode& record, const SetupValues& setup);

// Writes one key; true when written. The save uses WritePrivateProfileStringW.
using KeyWriter = std::function<bool(const ProfileEntry& entry, const std::u16string& file)>;

enum class SaveResult { kSaved, kBadCopies, kCannotCreate, kCannotWrite };

// Refuses a copy count outside 1..999 before touching the file (a file that
// could not be loaded again is never made); creates the file empty, then
// writes the keys. The first failed write deletes the file.
SaveResult SaveProfileFile(const std::u16string& windowsPath, const settings::PrivateDevmode& record,
                           const SetupValues& setup, const KeyWriter& writer = {});

// true when every key passed: the record then holds the loaded fields. false
// leaves the record as it was, byte for byte.
bool LoadProfileFile(const std::u16string& windowsPath, settings::PrivateDevmode& record);

}  // namespace zk::ui::profile
