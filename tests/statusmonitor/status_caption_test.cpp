// The status tab's state caption for each kind of poll result, with its
// picture and whether it takes the frame as a long message.
#include <gtest/gtest.h>

#include <string>

#include "printeraccess/common/net_result.h"
#include "statusmonitor/status_caption.h"

namespace zk::statmon {
namespace {

// Error codes give the code and its message, network socket errors give netError, a lost or absent
// printer gives the not-connected text, and working conditions and codes give a running caption;
// only an error code or socket error takes the long message.
TEST(StatusCaptionTest, ErrorsWorkingStatesNoPrinterAndReady) {
  struct Case {
    int printerCount;
    ResultCode status;
    std::int32_t condition;
    std::int32_t netError;
    std::u16string_view text;
    bool error;
    StatePicture picture = StatePicture::kError;
    bool longMessage = true;
  };
  // Rows that omit the last two fields take kError and a long message; the network rows show a
  // positive netError with a leading space and a negative one without.
  const Case cases[] = {
      {1, NegativeCode(0x0102D000u), 0, 0, u"エラー(0102D000 : カードがありません。カードを補充してください。)", true},
      {0, NegativeCode(0x02020001u), 0, 0, u"エラー(02020001 : RO Vezu Vezuvudで障害が発生しました。HAステータスが異常です。)", true},
      {1, kNetSocketError, 0, 10060, u"エラー( 10060 : ネットワークで障害が発生しました。Windows Socketのエラーです。)", true},
      {1, kNetSocketError, 0, -3, u"エラー(-3 : ネットワークで障害が発生しました。Windows Socketのエラーです。)", true},
      {1, kNetSocketError, 0, 10054, u"エラー( 10054 : ネットワークで障害が発生しました。Windows Socketのエラーです。)", true},
      {0, 0, 0, 0, u"プリンタが接続されていません。", true, StatePicture::kError, false},
      {0, kTransportTimeout, 0, 0, u"プリンタが接続されていません。", true, StatePicture::kError, false},
      {1, 0, 51, 0, u"カードローディング中", true, StatePicture::kRun, false},
      {1, 0, 72, 0, u"反転機の障害です", true, StatePicture::kRun, false},
      {1, 0, 99, 0, u"動作中ビジー", true, StatePicture::kRun, false},
      {1, NegativeCode(0x0102D400u), 0, 0, u"動作中ビジー", true, StatePicture::kRun, false},
      {1, NegativeCode(0x0102FD00u), 0, 0, u"レディ", false, StatePicture::kReady, false},
      {1, 0, 0, 0, u"レディ", false, StatePicture::kReady, false},
  };
  for (const Case& c : cases) {
    MonitorState state;
    state.printerCount = c.printerCount;
    state.currentStatus = c.status;
    state.currentCondition = c.condition;
    state.netError = c.netError;
    const StatusCaption caption = CaptionOf(state);
    // The status is printed in hex so a failing row can be matched to its code in the table.
    EXPECT_EQ(caption.text, c.text) << std::hex << c.status << " " << std::dec << c.condition;
    EXPECT_EQ(caption.error, c.error);
    EXPECT_EQ(caption.picture, c.picture);
    EXPECT_EQ(caption.longMessage, c.longMessage);
  }
}

}  // namespace
}  // namespace zk::statmon
