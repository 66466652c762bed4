/*
 * Reads the text of a start-up file into a PrinterSetup, one key = value line at a time, and
 * supplies the help text that lists the keys. ParsePrinterSetup splits the text into lines, strips
 * comments and blanks, and hands each trimmed key and value to Apply. Apply writes the matching
 * field after a range check and passes scripted conditions and firmware refusals to ParseCondition
 * and ParseFirmwareRefusal. The first line that fails stops the parse and is reported with its
 * number. Repeatable keys append in file order.
 */
#include "emulator/printer_setup.h"

#include <charconv>
#include <utility>

#include "platform/text/utf.h"

namespace zk::emu {

namespace {

// Strips spaces, tabs and carriage returns at both ends, so files with CRLF line ends parse like
// LF ones; an all-blank string gives an empty view.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The value must be non-empty, fully consumed and fit T. from_chars reports out-of-range values,
// so "300" for a uint8_t field fails. With base 16, a lowercase "0x" prefix is dropped first, so
// "0x" alone is empty and fails.
template <class T>
bool Number(std::string_view text, T& out, int base = 10) {
  if (base == 16 && text.starts_with("0x")) text.remove_prefix(2);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Three spellings are accepted for each state; anything else, such as "true" or "Yes", is
// rejected.
bool Flag(std::string_view text, bool& out) {
  if (text == "1" || text == "yes" || text == "open") {
    out = true;
  } else if (text == "0" || text == "no" || text == "closed") {
    out = false;
  } else {
    return false;
  }
  return true;
}

// Returns false for an unknown key or an out-of-range value, which fails the whole parse. Ranges
// are checked after the value is stored, so a refused line may already have written its field; the
// setup is discarded in that case.
bool Apply(PrinterSetup& s, std::string_view key, std::string_view value) {
  if (key == "ribbon") return Number(value, s.ribbonKind);
  if (key == "ribbon_remaining") return Number(value, s.ribbonRemaining);
  if (key == "ribbon_batch") {
    // Text fields are cut rather than refused: the ribbon batch keeps at most its first 6 bytes.
    s.ribbonBatch = std::string(value.substr(0, 6));
    return true;
  }
  // Film kind takes only 0 or 2, the two kinds PrinterSetup lists.
  if (key == "film") return Number(value, s.filmKind) && (s.filmKind == 0 || s.filmKind == 2);
  if (key == "card_kind") return Number(value, s.cardKind) && s.cardKind <= 2;
  if (key == "magnetic") return Number(value, s.magneticEncoder) && s.magneticEncoder <= 3;
  if (key == "contact_ic") return Number(value, s.contactIcEncoder) && s.contactIcEncoder <= 2;
  if (key == "contactless_ic") {
    return Number(value, s.contactlessIcEncoder) && (s.contactlessIcEncoder == 0 || s.contactlessIcEncoder == 2 ||
                                                     s.contactlessIcEncoder == 3);
  }
  if (key == "laminator1") return Flag(value, s.laminator1);
  if (key == "laminator2") return Flag(value, s.laminator2);
  if (key == "flipper") return Flag(value, s.flipper);
  if (key == "firmware") {
    // The firmware version keeps at most its first 4 bytes; longer text is cut without error.
    s.firmwareVersion = std::string(value.substr(0, 4));
    return true;
  }
  if (key == "config") return Number(value, s.configNumber);
  if (key == "table") return Number(value, s.tableNumber);
  if (key == "door") return Flag(value, s.doorOpen);
  if (key == "condition") return Number(value, s.condition);
  // The sense is hex, with or without "0x", and must fit three bytes, because the status condition
  // item reports it as three bytes.
  if (key == "sense") return Number(value, s.errorSense, 16) && s.errorSense <= 0xFFFFFF;
  if (key == "supply") return Number(value, s.supplyState) && s.supplyState <= 2;
  if (key == "card_level") return Number(value, s.cardLevel) && s.cardLevel <= 50;
  // These four keys fill counters in the order total, since reset, head, cleaning, which
  // StatusValue reads back by the same indexes.
  if (key == "counter_total") return Number(value, s.counters[0]);
  if (key == "counter_since_reset") return Number(value, s.counters[1]);
  if (key == "counter_head") return Number(value, s.counters[2]);
  if (key == "counter_cleaning") return Number(value, s.counters[3]);
  // The "at" and "firmware_refuse" keys may repeat; each valid line appends, so scripted
  // conditions keep file order.
  if (key == "at") {
    const auto scripted = ParseCondition(value);
    if (scripted) s.conditions.push_back(*scripted);
    return scripted.has_value();
  }
  if (key == "firmware_refuse") {
    const auto refusal = ParseFirmwareRefusal(value);
    if (refusal) s.firmwareRefusals.push_back(*refusal);
    return refusal.has_value();
  }
  if (key == "queue") {
    // The file is UTF-8: names in any script reach the printer's answers as
    // the same characters.
    const auto slash = value.find('/');
    if (slash == std::string_view::npos) return false;
    auto user = text::Utf8ToUtf16(value.substr(0, slash));
    auto document = text::Utf8ToUtf16(value.substr(slash + 1));
    if (!user || !document) return false;
    s.queue.push_back({std::move(*user), std::move(*document)});
    return true;
  }
  return false;
}

}  // namespace

std::optional<PrinterSetup> ParsePrinterSetup(std::string_view text, std::string& problem) {
  PrinterSetup setup;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read, and a trailing newline ends the loop without an
    // extra empty line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // '#' starts a comment wherever it stands, so no value can contain '#'.
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    const auto equals = line.find('=');
    // Only the first '=' splits the line, so a value may itself contain '='. Both sides are
    // trimmed again around it.
    if (equals == std::string_view::npos || !Apply(setup, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)))) {
      // The problem quotes the line after its comment and surrounding blanks are removed.
      problem = "line " + std::to_string(lineNumber) + ": " + std::string(line);
      return std::nullopt;
    }
  }
  return setup;
}

// Each line is indented to sit under an option in the tool's usage text.
std::string_view PrinterSetupHelp() {
  return "                       one \"key = value\" a line, '#' starts a comment:\n"
         "                         ribbon N (0 YMCK, 2 YMCK-PO, 3 K, 4 YMCKK, 5 YMCK-UV, 252-255 tag states),\n"
         "                         ribbon_remaining N, ribbon_batch TEXT, film 0|2, card_kind 0|2,\n"
         "                         magnetic 0-3 (bit 0 ISO, bit 1 JIS), contact_ic 0-2, contactless_ic 0|2|3,\n"
         "                         laminator1, laminator2, flipper yes|no, door open|closed,\n"
         "                         firmware TEXT (4 characters), config N, table N (0-255),\n"
         "                         condition N, sense HEX (with condition 255), supply 0-2, card_level 0-50,\n"
         "                         counter_total, counter_since_reset, counter_head, counter_cleaning N,\n"
         "                         queue USER/DOCUMENT (repeatable),\n"
         "                         at COMMAND:OCCURRENCE:CONDITION[*N] (repeatable): a scripted condition,\n"
         "                         CONDITION power-save, door-open, ribbon-out, film-out, card-jam or\n"
         "                         sense=KKAAQQ, raised on that command's OCCURRENCE-th time and answering\n"
         "                         it and the N-1 device commands after it,\n"
         "                         firmware_refuse BLOCK:OCCURRENCE:KKAAQQ (repeatable): the firmware block\n"
         "                         numbered BLOCK is answered with that sense on its OCCURRENCE-th offer;\n"
         "                         a not-ready sense (key 2) asks for it again, any other ends the download\n";
}

}  // namespace zk::emu
