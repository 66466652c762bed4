/*
 * Asks the advisor for an advice id and then for the colour codes of that id, in that order. A
 * negative answer at either step, or a missing library or function, gives no advice.
 */
#include "statusmonitor/tint_advisor.h"

#include "statusmonitor/printer_access.h"

namespace zk::statmon {

std::optional<TintAdvice> AskTintAdvisor(BoundLibrary& advisor, const TintQuestion& question) {
  try {
    const std::int32_t id = ZK_STATMON_ENTRY(advisor, GetTintAdvisorID)(
        question.cardKind, question.temperature, question.frontSpeed, question.backSpeed, question.curlRow,
        question.curlColumn);
    if (id < 0) return std::nullopt;
    TintAdvice advice;
    advice.flags =
        ZK_STATMON_ENTRY(advisor, GetAdvisorTintCode)(id, advice.front.data(), advice.back.data(), advice.curl.data());
    // A negative flag means the buffers may be partly filled, so none of them is returned.
    if (advice.flags < 0) return std::nullopt;
    return advice;
  } catch (const LibraryMissing&) {
    return std::nullopt;
  } catch (const EntryMissing&) {
    return std::nullopt;
  }
}

}  // namespace zk::statmon
