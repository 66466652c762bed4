// A stand-in for a library the customer supplies (IC encoder or user hook):
// logs each call and answers from the script a test sets (outside_script.h).
// ZK_OUTSIDE_LIBRARY names the library, ZK_OUTSIDE_ENTRY its entry.
#include "tools/outsidelibs/outside_script.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kNameChars = 10;

std::size_t CallsSoFar() {
  std::ifstream in(zk::outside::LogFile(ZK_OUTSIDE_LIBRARY));
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// Printable bytes as they are, others as \xHH.
std::string Shown(const std::uint8_t* bytes, std::size_t length) {
  std::string shown;
  for (std::size_t i = 0; i < length; ++i) {
    if (std::isprint(bytes[i]) != 0 && bytes[i] != '\\') {
      shown += static_cast<char>(bytes[i]);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", bytes[i]);
      shown += hex;
    }
  }
  return shown;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t ZK_OUTSIDE_ENTRY(
    void* printer, std::int32_t* value, std::uint8_t* printerName, const std::uint8_t* payload,
    std::uint32_t length) {
  const auto answers = zk::outside::ScriptedAnswers(ZK_OUTSIDE_LIBRARY);
  const std::size_t call = CallsSoFar();
  std::int32_t answer = 0;
  if (!answers.empty()) answer = call < answers.size() ? answers[call] : answers.back();

  std::string name;
  if (printerName != nullptr) {
    for (std::size_t i = 0; i < kNameChars && printerName[i] != 0; ++i) name += static_cast<char>(printerName[i]);
  }
  std::error_code ignored;
  std::filesystem::create_directories(zk::outside::StateFolder(), ignored);
  std::ofstream log(zk::outside::LogFile(ZK_OUTSIDE_LIBRARY), std::ios::app);
  log << ZK_OUTSIDE_ENTRY_NAME << " printer=" << (printer != nullptr ? "set" : "null")
      << " value=" << (value != nullptr ? std::to_string(*value) : "null") << " name=" << name
      << " length=" << length << " payload=" << (payload != nullptr ? Shown(payload, length) : "null") << " -> "
      << answer << "\n";
  return answer;
}
