// A stand-in for the customer's colour-advice library, for tests and the
// demo. Without a script it advises as tint_advice.h tells, every buffer
// filled. A script (outside_script.h) holds two answers instead: the advice
// identifier and the flags; every buffer the flags name gets entry j =
// identifier × 1000 + j. Each call appends one line to the log:
//   <function> <arguments...> -> <answer>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>

#include "statusmonitor/tint_advisor.h"
#include "tools/outsidelibs/outside_script.h"
#include "tools/outsidelibs/tint_advice.h"

namespace {

constexpr char kLibrary[] = "TintAdvisor";
constexpr std::int32_t kEntryStep = 1000;

bool Scripted() {
  std::error_code ignored;
  return std::filesystem::exists(zk::outside::ScriptFile(kLibrary), ignored);
}

std::int32_t Answer(std::size_t index) {
  const auto answers = zk::outside::ScriptedAnswers(kLibrary);
  return index < answers.size() ? answers[index] : 0;
}

void Log(const std::string& line) {
  std::error_code ignored;
  std::filesystem::create_directories(zk::outside::StateFolder(), ignored);
  std::ofstream(zk::outside::LogFile(kLibrary), std::ios::app) << line << "\n";
}

void Fill(std::int32_t* buffer, std::int32_t id) {
  for (std::size_t j = 0; j < zk::statmon::kAdviceEntries; ++j) buffer[j] = id * kEntryStep + static_cast<std::int32_t>(j);
}

}  // namespace

ZK_TINT_EXPORT std::int32_t GetTintAdvisorID(std::int32_t cardKind, std::int32_t temperature,
                                             std::int32_t frontSpeed, std::int32_t backSpeed,
                                             std::int32_t curlRow, std::int32_t curlColumn) {
  const std::int32_t id =
      Scripted() ? Answer(0)
                 : zk::outside::BuiltInAdviceId({cardKind, temperature, frontSpeed, backSpeed, curlRow, curlColumn});
  Log("GetTintAdvisorID " + std::to_string(cardKind) + " " + std::to_string(temperature) + " " +
      std::to_string(frontSpeed) + " " + std::to_string(backSpeed) + " " + std::to_string(curlRow) + " " +
      std::to_string(curlColumn) + " -> " + std::to_string(id));
  return id;
}

ZK_TINT_EXPORT std::int32_t GetAdvisorTintCode(std::int32_t adviceId, std::int32_t* front, std::int32_t* back,
                                               std::int32_t* curl) {
  if (!Scripted()) {
    using Buffer = std::span<std::int32_t, zk::statmon::kAdviceEntries>;
    zk::outside::FillBuiltInAdvice(adviceId, Buffer(front, zk::statmon::kAdviceEntries),
                                   Buffer(back, zk::statmon::kAdviceEntries), Buffer(curl, zk::statmon::kAdviceEntries));
    Log("GetAdvisorTintCode " + std::to_string(adviceId) + " -> " + std::to_string(zk::outside::kBuiltInAdviceFlags));
    return zk::outside::kBuiltInAdviceFlags;
  }
  const std::int32_t flags = Answer(1);
  if (flags >= 0) {
    if ((flags & zk::statmon::kAdviceFront) != 0) Fill(front, adviceId);
    if ((flags & zk::statmon::kAdviceBack) != 0) Fill(back, adviceId);
    if ((flags & zk::statmon::kAdviceCurl) != 0) Fill(curl, adviceId);
  }
  Log("GetAdvisorTintCode " + std::to_string(adviceId) + " -> " + std::to_string(flags));
  return flags;
}
