/*
 * Converts between the stored rights text and the flag table. Parsing sets one flag per digit, so
 * repeated digits count once, and writing lists the flagged rights back as digits.
 */
#include "statusmonitor/user_rights.h"

namespace zk::statmon {

RightsTable RightsFromText(std::string_view text) {
  RightsTable rights{};
  for (const char c : text) {
    if (c == '\0') break;
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    // A stray character must not hand out the counter reset.
    if (value >= 0 && value < static_cast<int>(kRightsCount)) rights[static_cast<std::size_t>(value)] = 1;
  }
  return rights;
}

std::string RightsToText(const RightsTable& rights) {
  // One digit per right index, 0 to 12. For example, flags at 0 and 11 give "0B".
  static constexpr char kDigits[] = "0123456789ABC";
  std::string text;
  for (std::size_t i = 0; i < kRightsCount; ++i) {
    // Only a flag equal to 1 is written back.
    if (rights[i] == 1) text += kDigits[i];
  }
  return text;
}

}  // namespace zk::statmon
