// What the scenario tests of each transport do around a row's job: the
// outside libraries' scripts set before it, and after it the questions
// shown, the port statuses, the job controls, the outside libraries' calls,
// the tracks on the card, the row's own check and the golden exchange.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/printer_state.h"
#include "platform/spooler/monitor_events.h"
#include "platform/text/utf.h"
#include "printeraccess/netlib/magnetic_tracks.h"
#include "tests/portmon/monitor/card_scenarios.h"
#include "tools/outsidelibs/outside_script.h"

namespace zk::portmon::test {

// The file name (without ".DLL") of each outside library in a build.
using OutsideNames = std::function<std::string(Outside)>;

inline OutsideNames BuildOutsideNames(std::u16string_view contactlessIc, std::u16string_view contactIc,
                                      std::u16string_view userHook) {
  return [=](Outside library) {
    switch (library) {
      case Outside::kContactlessIc: return text::Narrow(contactlessIc);
      case Outside::kContactIc: return text::Narrow(contactIc);
      case Outside::kUserHook: return text::Narrow(userHook);
    }
    return std::string();
  };
}

inline std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "SetPortW port=P status=S text=T severity=V" -> "S/V"; "SetJobW job=J command=C" -> "C".
inline std::string Field(const std::string& line, const std::string& name) {
  const auto at = line.find(" " + name + "=");
  if (at == std::string::npos) return {};
  const auto start = at + name.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

// A fresh state folder holding the row's answers of the outside libraries.
inline void SetOutsideScripts(const CardScenario& row, const OutsideNames& names) {
  std::filesystem::remove_all(outside::StateFolder());
  std::filesystem::create_directories(outside::StateFolder());
  for (const auto& [library, answers] : row.scripts) std::ofstream(outside::ScriptFile(names(library))) << answers;
}

inline void ExpectRowOutcome(const CardScenario& row, const std::string& questionLog, const OutsideNames& names,
                             const emu::PrinterState& printer) {
  EXPECT_EQ(printer.PrintedSides().size(), row.sidesPrinted);
  std::vector<std::string> questions;
  for (const auto& line : Lines(questionLog)) {
    if (line.rfind("show ", 0) != 0) continue;
    questions.push_back("kind=" + Field(line, "kind") + line.substr(line.find(" status=")));
  }
  EXPECT_EQ(questions, row.questions);
  std::vector<std::string> statuses, controls;
  for (const auto& line : spooler::ReadMonitorEvents()) {
    if (line.rfind("SetPortW", 0) == 0) statuses.push_back(Field(line, "status") + "/" + Field(line, "severity"));
    if (line.rfind("SetJobW", 0) == 0) controls.push_back(Field(line, "command"));
  }
  EXPECT_EQ(statuses, row.portStatuses);
  EXPECT_EQ(controls, row.jobControls);
  std::vector<OutsideCall> calls;
  for (const Outside library : {Outside::kContactlessIc, Outside::kContactIc, Outside::kUserHook}) {
    for (auto& line : Lines(outside::LogFile(names(library)))) calls.push_back({library, std::move(line)});
  }
  EXPECT_EQ(calls, row.outsideCalls);
  std::vector<std::string> tracks;
  for (const auto& track : printer.CardTracks()) {
    const net::TrackCode* code = net::FindTrackCode(track.code);
    tracks.push_back(std::to_string(code != nullptr ? code->track : 0) + ":" + track.characters);
  }
  std::sort(tracks.begin(), tracks.end());
  EXPECT_EQ(tracks, row.tracks);
  if (row.check) row.check(printer);
}

// Compares the exchange with the golden file (rewritten instead when
// ZK_UPDATE_GOLDEN is set).
inline void ExpectGoldenExchange(const std::filesystem::path& golden, const std::string& exchange) {
  if (std::getenv("ZK_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden) << exchange;
  }
  std::ifstream in(golden);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(exchange, expected.str()) << golden;
}

}  // namespace zk::portmon::test
