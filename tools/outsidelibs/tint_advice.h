// The colour advice the TintAdvisor stand-in gives when no script is set: a
// small model of the card's heat, coloured as the re-transfer tab's legend
// says. Each card kind has a standard re-transfer setting; a cell's colour
// says how far its transfer strength (hotter and slower is stronger) lies
// from that standard's: green the standard itself, cyan the suitable range,
// light blue too weak (transfer failures), yellow too strong (the card
// curls), red far too strong. The curl-correction cells are coloured by
// their correcting force (hotter and slower is stronger; the same force, the
// same colour) against the force the chosen re-transfer heat calls for:
// green that force, cyan near it, yellow too little (the card stays
// curled), red too much.
#pragma once

#include <cstdint>
#include <span>

#include "statusmonitor/tint_advisor.h"

namespace zk::outside {

inline constexpr std::int32_t kBuiltInAdviceFlags =
    statmon::kAdviceFront | statmon::kAdviceBack | statmon::kAdviceCurl;

// The advice identifier for a question: its card kind and the correcting
// force the chosen re-transfer calls for; never negative.
std::int32_t BuiltInAdviceId(const statmon::TintQuestion& question);

// Fills the three buffers (in the reading order of GetAdvisorTintCode) for
// an identifier from BuiltInAdviceId.
void FillBuiltInAdvice(std::int32_t adviceId, std::span<std::int32_t, statmon::kAdviceEntries> front,
                       std::span<std::int32_t, statmon::kAdviceEntries> back,
                       std::span<std::int32_t, statmon::kAdviceEntries> curl);

}  // namespace zk::outside
