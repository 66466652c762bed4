/*
 * Turns the monitor state into the status tab's caption text, its error colour flag, its picture
 * and the long-message flag. The cases are checked in a fixed order. A status whose severity
 * reaches kSeverityShowWindow comes first, then no printer, then a busy or working condition, and
 * last ready. Because of this order an error caption hides the no-printer caption.
 */
#include "statusmonitor/status_caption.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "printeraccess/common/net_result.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/status_table.h"

namespace zk::statmon {
namespace {

// One row of the working-condition table: the condition code and the caption shown for it.
struct WorkingState {
  std::int32_t condition;
  std::u16string_view caption;
};

// Searched from the top, so the first matching row wins. A condition that is not listed falls back
// to the busy caption.
constexpr std::array<WorkingState, 17> kWorkingStates{{
    {1, u"初期化中"},
    {3, u"オフライン動作中"},
    {7, u"プリヒート中"},
    {50, u"カード発行中"},
    {51, u"カードローディング中"},
    {52, u"カード搬送中"},
    {53, u"磁気エンコーディング中"},
    {54, u"再転写中"},
    {55, u"接触ICエンコーディング中"},
    {56, u"非接触ICエンコーディング中"},
    {57, u"再転写中"},
    {59, u"NGカード排出中"},
    {61, u"印刷中"},
    {62, u"パワーセーブ中"},
    {70, u"ラミネータ１の障害です"},
    {71, u"ラミネータ２の障害です"},
    {72, u"反転機の障害です"},
}};

constexpr std::u16string_view kBusyCaption = u"動作中ビジー";
constexpr std::u16string_view kReadyCaption = u"レディ";
constexpr std::u16string_view kNoPrinterCaption = form::kNoPrinterConnected;

// Widens each byte to one char16_t; used only for the digits that snprintf writes.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

}  // namespace

StatusCaption CaptionOf(const MonitorState& state) {
  const ResultCode status = state.currentStatus;
  // Only negative statuses carry a severity; zero and positive ones count as none.
  const StatusSeverity severity = status < 0 ? SeverityOf(status) : kSeverityNone;
  if (severity >= kSeverityShowWindow) {
    char code[16];
    if (status == kNetSocketError) {
      // A socket error shows the net error in decimal, with a leading space when it is not
      // negative: 10060 gives " 10060" and -1 gives "-1".
      std::snprintf(code, sizeof code, state.netError < 0 ? "%d" : " %d", state.netError);
    } else {
      // Other errors show the magnitude as eight uppercase hex digits, so a magnitude of 0x1A
      // gives "0000001A".
      std::snprintf(code, sizeof code, "%08X", Magnitude(status));
    }
    return {u"エラー(" + Ascii(code) + u" : " + MessageOf(status, state.netError) + u")", true, StatePicture::kError,
            true};
  }
  if (state.printerCount == 0) return {std::u16string(kNoPrinterCaption), true, StatePicture::kError};
  // A nonzero condition counts as working even when the severity is not busy.
  if (severity == kSeverityBusy || state.currentCondition != 0) {
    for (const WorkingState& row : kWorkingStates) {
      if (row.condition == state.currentCondition) return {std::u16string(row.caption), true, StatePicture::kRun};
    }
    return {std::u16string(kBusyCaption), true, StatePicture::kRun};
  }
  return {std::u16string(kReadyCaption), false, StatePicture::kReady};
}

}  // namespace zk::statmon
