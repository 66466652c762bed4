// Where a stand-in outside library (IC encoder, user hook) keeps its script
// and its call log in the current sysroot, shared by the libraries and the
// tests that set them up.
//
// The script holds whitespace-separated answers: call n (counted from 0 over
// the sysroot's life) answers the n-th, calls past the end the last one; no
// script answers 0. Each call appends one line to the log:
//   <entry> printer=<set|null> value=<v> name=<printer name> length=<n> payload=<text> -> <answer>
#pragma once

#include "platform/sysroot/sysroot.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace zk::outside {

inline std::filesystem::path StateFolder() { return sysroot::StateDirectory("outside"); }
inline std::filesystem::path ScriptFile(std::string_view library) {
  return StateFolder() / (std::string(library) + ".answers");
}
inline std::filesystem::path LogFile(std::string_view library) {
  return StateFolder() / (std::string(library) + ".log");
}

// The script's answers, in order; none without a script.
inline std::vector<std::int32_t> ScriptedAnswers(std::string_view library) {
  std::ifstream in(ScriptFile(library));
  std::vector<std::int32_t> answers;
  for (long value = 0; in >> value;) answers.push_back(static_cast<std::int32_t>(value));
  return answers;
}

}  // namespace zk::outside
