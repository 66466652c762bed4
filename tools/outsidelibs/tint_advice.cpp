#include "tools/outsidelibs/tint_advice.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace zk::outside {
namespace {

using namespace statmon;

constexpr int kTemperatures = 6;  // re-transfer levels 0..5, a grid row each
constexpr int kSpeeds = 13;       // re-transfer speed levels 0 (fastest)..12 (slowest)
constexpr int kCurlRows = 6;      // curl temperature levels 0..5
constexpr int kCurlColumns = 5;   // curl speed levels 0 (slowest)..4 (fastest)
constexpr int kMaxForce = kCurlRows - 1 + kCurlColumns - 1;

// A temperature level is worth this many speed levels of strength.
constexpr int kTemperatureWeight = 3;
// Strength within this distance of the standard's is suitable; beyond it
// on the strong side by more than kStrongLimit, do not use it.
constexpr int kSuitableDistance = 3;
constexpr int kStrongLimit = 7;
// Curl correction within this distance of the force called for is suitable.
constexpr int kCurlSuitableDistance = 2;

struct CardProfile {
  int temperature;  // the standard re-transfer setting
  int speed;
  int curlForce;    // the correcting force the standard setting calls for
};

// PVC takes the printer's own standard; PET-G softens sooner, so less heat;
// the thin PET card needs more heat and curls more under it.
constexpr std::array<CardProfile, 3> kCards{{{3, 2, 4}, {2, 2, 3}, {4, 3, 6}}};

// The identifier: the card kind above, the force called for below.
constexpr std::int32_t kIdKindStep = 16;

constexpr int Strength(int temperature, int speed) { return kTemperatureWeight * temperature + speed; }

const CardProfile& Card(std::int32_t kind) {
  return kCards[static_cast<std::size_t>(kind >= 0 && kind < static_cast<std::int32_t>(kCards.size()) ? kind : 0)];
}

std::uint32_t RetransferTint(const CardProfile& card, int temperature, int speed) {
  if (temperature == card.temperature && speed == card.speed) return kTintStandard;
  const int distance = Strength(temperature, speed) - Strength(card.temperature, card.speed);
  if (std::abs(distance) <= kSuitableDistance) return kTintSuitable;
  if (distance < 0) return kTintTransferRisk;
  return distance <= kStrongLimit ? kTintCurlRisk : kTintDoNotUse;
}

std::uint32_t CurlTint(int force, int calledFor) {
  if (force == calledFor) return kTintStandard;
  if (std::abs(force - calledFor) <= kCurlSuitableDistance) return kTintSuitable;
  return force < calledFor ? kTintCurlRisk : kTintDoNotUse;
}

}  // namespace

std::int32_t BuiltInAdviceId(const TintQuestion& question) {
  const std::int32_t kind =
      question.cardKind >= 0 && question.cardKind < static_cast<std::int32_t>(kCards.size()) ? question.cardKind : 0;
  const CardProfile& card = Card(kind);
  // Each side is heated at its own speed; the card takes the mean.
  const int heat = kTemperatureWeight * question.temperature + (question.frontSpeed + question.backSpeed) / 2;
  const int extra = heat - Strength(card.temperature, card.speed);
  // Three levels of strength call for one level of force more (or less).
  const int force = std::clamp(card.curlForce + (extra >= 0 ? extra / 3 : -((2 - extra) / 3)), 0, kMaxForce);
  return kind * kIdKindStep + force;
}

void FillBuiltInAdvice(std::int32_t adviceId, std::span<std::int32_t, kAdviceEntries> front,
                       std::span<std::int32_t, kAdviceEntries> back, std::span<std::int32_t, kAdviceEntries> curl) {
  const CardProfile& card = Card(adviceId / kIdKindStep);
  const int calledFor = std::clamp(static_cast<int>(adviceId % kIdKindStep), 0, kMaxForce);
  // Reading order: the top row (the hottest) first, each row from the left.
  for (int temperature = 0; temperature < kTemperatures; ++temperature) {
    for (int speed = 0; speed < kSpeeds; ++speed) {
      const auto entry = static_cast<std::size_t>(kSpeeds * (kTemperatures - 1 - temperature) + speed);
      const auto tint = static_cast<std::int32_t>(RetransferTint(card, temperature, speed));
      front[entry] = tint;
      back[entry] = tint;
    }
  }
  for (int row = 0; row < kCurlRows; ++row) {
    for (int column = 0; column < kCurlColumns; ++column) {
      const auto entry = static_cast<std::size_t>(kCurlColumns * (kCurlRows - 1 - row) + (kCurlColumns - 1 - column));
      // Hotter (higher rows) and slower (lower speed levels, to the right) correct more.
      const int force = row + (kCurlColumns - 1 - column);
      curl[entry] = static_cast<std::int32_t>(CurlTint(force, calledFor));
    }
  }
}

}  // namespace zk::outside
