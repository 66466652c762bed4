/*
 * Builds the colour advisor's question from a settings record, asks the advisor, and copies each
 * flagged buffer into its table in reverse entry order. TintAdviceLoad chains the question, the
 * call and the copy in that order.
 */
#include "statusmonitor/tint_tables.h"

namespace zk::statmon {
namespace {

constexpr std::int16_t kCardKinds = 3;

template <std::size_t N>
void Reversed(const std::array<std::int32_t, kAdviceEntries>& from, std::array<std::uint32_t, N>& to) {
  static_assert(N <= kAdviceEntries);
  // Buffer entry j lands in table index N-1-j, so entry 0 fills the last index. Buffer entries
  // past N are ignored, and the static_assert keeps N within the buffer.
  for (std::size_t j = 0; j < N; ++j) to[N - 1 - j] = static_cast<std::uint32_t>(from[j]);
}

}  // namespace

TintQuestion TintQuestionOf(const SettingsRecord& record) {
  const GridValues v = GridValuesOf(record);
  TintQuestion q;
  q.cardKind = record.cardKind >= 0 && record.cardKind < kCardKinds ? record.cardKind : 0;
  q.temperature = v.temperature;
  q.frontSpeed = v.speedFront;
  q.backSpeed = v.speedBack;
  q.curlRow = v.curlRow;
  // Only the column depends on the marked cell; the row always comes from the grid values.
  q.curlColumn = record.curlCell == kNoCorrectionCell ? record.curlColumn : v.curlColumn;
  return q;
}

void TakeAdvice(const TintAdvice& advice, TintTables& tables) {
  if ((advice.flags & kAdviceFront) != 0) Reversed(advice.front, tables.front);
  if ((advice.flags & kAdviceBack) != 0) Reversed(advice.back, tables.back);
  if ((advice.flags & kAdviceCurl) != 0) Reversed(advice.curl, tables.curl);
}

void TintAdviceLoad(BoundLibrary& advisor, const SettingsRecord& record, TintTables& tables) {
  // An empty result skips TakeAdvice, so the tables keep whatever they held.
  if (const auto advice = AskTintAdvisor(advisor, TintQuestionOf(record))) TakeAdvice(*advice, tables);
}

}  // namespace zk::statmon
