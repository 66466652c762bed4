// The TintAdvisor stand-in's script and call log in the current sysroot.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/outsidelibs/outside_script.h"

namespace zk::statmon {

// The advice identifier and the flags the stand-in answers with.
inline void ScriptTintAdvisor(const char* answers) {
  std::filesystem::create_directories(outside::StateFolder());
  std::ofstream(outside::ScriptFile("TintAdvisor")) << answers;
}

inline std::string TintAdvisorLog() {
  std::ifstream in(outside::LogFile("TintAdvisor"));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zk::statmon
