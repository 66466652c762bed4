// The outside colour-advice library as the status monitor calls it: two
// plain C functions, 32-bit signed arguments by value and results. The
// library is the customer's; a missing library, a missing function or a
// negative answer only means that there is no advice, never a message.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "statusmonitor/library_binding.h"

#define ZK_TINT_EXPORT extern "C" __attribute__((visibility("default")))

// An advice identifier, negative when there is no advice.
ZK_TINT_EXPORT std::int32_t GetTintAdvisorID(std::int32_t cardKind, std::int32_t temperature,
                                             std::int32_t frontSpeed, std::int32_t backSpeed,
                                             std::int32_t curlRow, std::int32_t curlColumn);
// Fills the buffers (kAdviceEntries each) whose flag it returns; negative on
// failure.
ZK_TINT_EXPORT std::int32_t GetAdvisorTintCode(std::int32_t adviceId, std::int32_t* front, std::int32_t* back,
                                               std::int32_t* curl);

namespace zk::statmon {

inline constexpr std::size_t kAdviceEntries = 129;
inline constexpr std::int32_t kAdviceFront = 0x1;
inline constexpr std::int32_t kAdviceBack = 0x2;
inline constexpr std::int32_t kAdviceCurl = 0x4;

// What a cell's colour says, as the re-transfer tab's legend tells it
// (the platform's RGB form, red in the low byte).
inline constexpr std::uint32_t kTintStandard = 0x00FF00;      // green: the standard value, best
inline constexpr std::uint32_t kTintSuitable = 0xFFFF00;      // cyan: within the suitable range
inline constexpr std::uint32_t kTintCurlRisk = 0x00FFFF;      // yellow: the card curls more
inline constexpr std::uint32_t kTintTransferRisk = 0xFF8080;  // light blue: transfer failures occur
inline constexpr std::uint32_t kTintDoNotUse = 0x0000FF;      // red: do not use this setting

// The six arguments of GetTintAdvisorID, in its order.
struct TintQuestion {
  std::int32_t cardKind = 0;
  std::int32_t temperature = 0;
  std::int32_t frontSpeed = 0;
  std::int32_t backSpeed = 0;
  std::int32_t curlRow = 0;
  std::int32_t curlColumn = 0;
};

struct TintAdvice {
  std::int32_t flags = 0;  // which buffers hold colours
  std::array<std::int32_t, kAdviceEntries> front{};
  std::array<std::int32_t, kAdviceEntries> back{};
  std::array<std::int32_t, kAdviceEntries> curl{};
};

// Asks the advisor; nothing when it has no advice or cannot be bound or
// called (the binding is tried again at the next question).
std::optional<TintAdvice> AskTintAdvisor(BoundLibrary& advisor, const TintQuestion& question);

}  // namespace zk::statmon
