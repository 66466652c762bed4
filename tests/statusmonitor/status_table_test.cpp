// The status table row by row against the texts, codes and severities the
// user must see, and the lookups' family and network-reply rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "printeraccess/common/net_result.h"
#include "statusmonitor/status_table.h"

namespace zk::statmon {
namespace {

// A row as the test expects it: the code as an unsigned number, its severity and its text.
struct ExpectedRow {
  std::uint32_t code;
  StatusSeverity severity;
  const char16_t* message;
};

// Written out from the codes as the libraries report them (not from the
// table's own expressions), so a slipped sense byte shows.
constexpr ExpectedRow kExpected[] = {
    {0xFEFD3000u, 3, u"カードがありません。カードを補充してください。"},
    {0xFEFD2F00u, 3, u"プリンタドアが開いています。ドアを閉め、RESETとENTERボタンを押してプリンタを初期化してください。"},
    {0xFEFD2A00u, 3, u"インクリボンカセット、あるいは再転写フィルムカセットが付いていません。"},
    {0xFEFD2900u, 3, u"クリーニングユニットが付いていません。"},
    {0xFEFD2D00u, 2, u"カード搬送中です。"},
    {0xFEFD2C00u, 2, u"印刷中です。"},
    {0xFEFD2B00u, 2, u"印刷とカード搬送中です。"},
    {0xFEFD0300u, 1, u"パワーセーブ中です。"},
    {0xFEFD0200u, 3, u"パスワード認証が終了していません。"},
    {0xFEFD2600u, 1, u"プリヒート中です。"},
    {0xFEFD2500u, 1, u"初期化中です。"},
    {0xFEFD2400u, 1, u"オフライン動作中です。"},
    {0xFEFD2300u, 1, u"オフライン動作中です。"},
    {0xFEFC7000u, 3, u"給紙ジャムが発生しました。プリンタの電源を切り、カードトレイを外してカードを取り除いてください。"},
    {0xFEFC6F00u, 3, u"プリンタ内でカードジャムが発生しました。プリンタの電源を切り、プリンタドアを開けてカードを取り除いてください。"},
    {0xFEFC6E00u, 3, u"プリンタ内でカードジャムが発生しました。プリンタの電源を切り、プリンタドアを開けてカードを取り除いてください。"},
    {0xFEFC6D00u, 3, u"プリンタ内でカードジャムが発生しました。プリンタの電源を切り、プリンタドアを開けてカードを取り除いてください。"},
    {0xFEFC6C00u, 3, u"プリンタ内でカードジャムが発生しました。プリンタの電源を切り、プリンタドアを開けてカード排出口のカードを取り除いてください。"},
    {0xFEFC6000u, 3, u"再転写フィルムが切れています。"},
    {0xFEFC5F00u, 3, u"再転写フィルムのマークが見つかりません。再転写フィルムを正しく取り付けてください。"},
    {0xFEFC5300u, 3, u"磁気ストライプの書き込みでエラーが発生しました。"},
    {0xFEFC5200u, 3, u"磁気ストライプの読み込みでエラーが発生しました。"},
    {0xFEFC5000u, 3, u"インクリボンが切れています。"},
    {0xFEFC4F00u, 3, u"インクリボンを正しく認識できません。インクリボンを正しく取り付けてください。"},
    {0xFEFC4500u, 3, u"外部ICユニットでカードジャムが発生しました。外部ICユニット内のカードを取り除いてください。"},
    {0xFEFB5700u, 3, u"磁気エンコード部が正しく取り付けられていません。プリンタの電源を落とし、正しく取り付けてください。"},
    {0xFEFB5500u, 3, u"磁気エンコード部で機構障害が発生しました｡プリンタの電源を入れ直し、プリンタを初期化してください。 "},
    {0xFEFB5400u, 3, u"磁気エンコード部でハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFEFB5100u, 3, u"磁気エンコード部との通信で障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFEFB4700u, 3, u"外部ICユニットが正しく取り付けられていません。プリンタの電源を落とし、正しく取り付けてください。"},
    {0xFEFB4600u, 3, u"外部ICユニットの設定が正しくありません。プリンタの電源を落とし、外部ICユニットのスイッチを正しく設定してください。"},
    {0xFEFB4200u, 3, u"外部ICユニットとの通信で障害が発生しました。プリンタの電源を落とし、通信ケーブルを正しく接続してください。"},
    {0xFEFB4100u, 3, u"ラミネータとの通信で障害が発生しましたプリンタの電源を落とし、通信ケーブルを正しく接続してください。。"},
    {0xFEFB4000u, 3, u"反転機でハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFEFB3F00u, 3, u"ヒータカムでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFEFB2800u, 3, u"プリンタでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFEFB1000u, 3, u"再転写ローラの温度が高すぎます。プリンタの電源を落とし、冷やしてから再開してください。"},
    {0xFEFB0F00u, 3, u"再転写ローラでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFEFB0E00u, 3, u"再転写ローラサーミスタでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFEFB0D00u, 3, u"反り矯正ローラの温度が高すぎます。プリンタの電源を落とし、冷やしてから再開してください。"},
    {0xFEFB0C00u, 3, u"反り矯正ローラでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFEFB0B00u, 3, u"反り矯正ローラサーミスタで障害が発生しました。。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFEFB0A00u, 3, u"プリンタ内温度が低すぎます。プリンタの電源を落とし、暖まってから再開してください。"},
    {0xFEFB0800u, 3, u"サーマルヘッドの温度が高すぎます。プリンタの電源を落とし、冷やしてから再開してください。"},
    {0xFEFB0600u, 3, u"プリンタでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFEFAE600u, 3, u"プリンタへのコマンドが正しくありません。"},
    {0xFEFAE000u, 3, u"プリンタへのコマンドが正しくありません。"},
    {0xFEFADC00u, 3, u"プリンタへのコマンドが正しくありません。"},
    {0xFEFADB00u, 3, u"プリンタへのコマンドが正しくありません。"},
    {0xFEFADA00u, 3, u"プリンタへのコマンドが正しくありません。"},
    {0xFEFAD600u, 3, u"プリンタへのコマンド発行順序が正しくありません。"},
    {0xFEFAD500u, 3, u"プリンタへの磁気データが正しくありません。"},
    {0xFEFAD400u, 3, u"対象ICユニットが実装されていません。"},
    {0xFEFAD300u, 3, u"対象磁気ユニットが実装されていません。"},
    {0xFEFA0500u, 3, u"プリンタへのダウンロードデータが正しくありません。ファイルを確認してください。"},
    {0xFEF9D800u, 1, u"プリンタがRESETボタンで初期化されました。"},
    {0xFEF9D700u, 1, u"プリンタの電源が投入されました。"},
    {0xFEBD5E00u, 3, u"再転写フィルムがありません。新しいフィルムと交換してください。"},
    {0xFEBD4E00u, 3, u"インクリボンがありません。新しいインクリボンと交換してください。"},
    {0xFEFBBC00u, 3, u"プリンタでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {0xFDFFFFFFu, 4, u"RO Vezu Vezuvudで障害が発生しました。メモリ不足です。"},
    {0xFDFFFFFEu, 4, u"RO Vezu Vezuvudで障害が発生しました。RO Vezu Vezuvudが命令を受け付けません。"},
    {0xFDFFFFFDu, 4, u"RO Vezu Vezuvudで障害が発生しました。コマンドが異常終了しました。"},
    {0xFDFFFFFCu, 1, u"プリンタがみつかりません。接続を確認して下さい。"},
    {0xFDFFFFFBu, 4, u"RO Vezu Vezuvudで障害が発生しました。プリンタ用ポートが見つかりません。。"},
    {0xFDFFFFFAu, 1, u"プリンタがみつかりません。接続を確認して下さい。"},
    {0xFDFF0000u, 3, u"RO Vezu Vezuvudで障害が発生しました。SRBステータスが異常です。"},
    {0xFDFE0000u, 3, u"RO Vezu Vezuvudで障害が発生しました。HAステータスが異常です。"},
    {0xFDFD0000u, 4, u"RO Vezu Vezuvudで障害が発生しました。ターゲットステータスが異常です。"},
    {0xF6FFFFFFu, 3, u"DLLで障害が発生しました。パラメータが不正です。"},
    {0xF6FFFFFEu, 1, u"プリンタが見つかりません。接続を確認して下さい。"},
    {0xF6FFFFFDu, 4, u"DLLで障害が発生しました。メモリ不足です。"},
    {0xF6FFFFFCu, 4, u"DLLで障害が発生しました。ファイルの読み込みに失敗しました。"},
    {0xF6FFFFFBu, 4, u"DLLで障害が発生しました。イメージの取得に失敗しました。"},
    {0xFEFD2200u, 3, u"ファームウェアをダウンロードできません。プリンタをダウンロードモードにしてください。"},
    {0xFEFC6B00u, 3, u"カードが給紙されませんでした。"},
    {0xFEFAD900u, 3, u"インクの指定が正しくありません。"},
    {0xFFFFFFFEu, 3, u"ネットワークで障害が発生しました。Windows Socketのエラーです。"},
    {0xFFFFFFFDu, 1, u"ネットワークが切断されました。"},
    {0xFFFFFFFCu, 4, u"DLLで障害が発生しました。 非サポーファンクションです。"},
    {0xFFFFFFFBu, 1, u"ネットワークで障害が発生しました。応答待ちタイムアウトです。"},
    {0xFFFFFFFAu, 4, u"未定義のメッセージを受信しました。"},
    {0xFFFFFFF0u, 1, u"ネットワークの送受信でエラーが発生しました。再試行してください。"},
};

// The table must match row for row in order and size; SCOPED_TRACE names the row that differs.
TEST(StatusTableTest, EveryRowHasItsCodeSeverityAndText) {
  const auto table = StatusTable();
  // Checked with ASSERT so the loop below never reads past either array.
  ASSERT_EQ(table.size(), std::size(kExpected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    // The code is compared as unsigned, since the expected codes are written as unsigned numbers
    // above 0x7FFFFFFF.
    EXPECT_EQ(static_cast<std::uint32_t>(table[i].code), kExpected[i].code);
    EXPECT_EQ(table[i].severity, kExpected[i].severity);
    EXPECT_EQ(table[i].message, std::u16string_view(kExpected[i].message));
  }
}

TEST(StatusTableTest, LookupsFollowTheFirstRowOfACode) {
  // For every row, the first row with the same code (possibly itself) is found, and the lookups
  // must give that row's severity and text.
  for (const ExpectedRow& row : kExpected) {
    const auto code = static_cast<ResultCode>(row.code);
    // Rows 44 and 59 share a text; 11 and 12 too: the first row of a code rules.
    for (const ExpectedRow& earlier : kExpected) {
      if (earlier.code == row.code) {
        EXPECT_EQ(SeverityOf(code), earlier.severity);
        // Passes network error 0, so the text comes from the code alone.
        EXPECT_EQ(MessageOf(code, 0), std::u16string(earlier.message));
        break;
      }
    }
  }
}

// A code outside the table, with the severity and text it should fall back to.
struct FamilyCase {
  ResultCode code;
  StatusSeverity severity;
  std::u16string_view message;
};

// Codes 0 and 3 give the busy text at severity 0; a negative code without a row of its own takes
// the text and severity of its family row, as the three RO Vezu Vezuvud status cases do; a code
// with neither, up to INT32_MIN, gives severity 0 and an empty text.
TEST(StatusTableTest, CodesWithoutARowFallBackToTheirFamilyOrNothing) {
  const FamilyCase cases[] = {
      {0, 0, u"プリンタがビジー状態です"},
      {3, 0, u"プリンタがビジー状態です"},
      {NegativeCode(0x0102D000u), 3, u"カードがありません。カードを補充してください。"},
      {NegativeCode(0x0102D001u), 0, u""},
      {NegativeCode(0x02010005u), 3, u"RO Vezu Vezuvudで障害が発生しました。SRBステータスが異常です。"},
      {NegativeCode(0x02020001u), 3, u"RO Vezu Vezuvudで障害が発生しました。HAステータスが異常です。"},
      {NegativeCode(0x02030007u), 4, u"RO Vezu Vezuvudで障害が発生しました。ターゲットステータスが異常です。"},
      {kReplyNumberMismatch, 1, u"ネットワークの送受信でエラーが発生しました。再試行してください。"},
      {NegativeCode(0x7FFFFFFFu), 0, u""},
      {INT32_MIN, 0, u""},
  };
  // SCOPED_TRACE prints the failing code with each failure.
  for (const FamilyCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SeverityOf(c.code), c.severity);
    EXPECT_EQ(MessageOf(c.code, 0), c.message);
  }
}

// For the network printer error the text comes from the sense bytes in netError: 0x0002D000 gives
// the card text, 0 and 0x05000000 give the undefined-message text, and 0x0502D000 gives no text.
TEST(StatusTableTest, AnErrorReplyIsWordedByThePrintersSenseBytes) {
  struct Case {
    std::int32_t netError;
    std::u16string_view message;
  };
  const Case cases[] = {
      {0x0002D000, u"カードがありません。カードを補充してください。"},
      {0, u"未定義のメッセージを受信しました。"},
      {0x05000000, u"未定義のメッセージを受信しました。"},
      {0x0502D000, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.netError);
    EXPECT_EQ(MessageOf(kNetPrinterError, c.netError), c.message);
  }
  // The code itself has severity 0 whatever its text.
  EXPECT_EQ(SeverityOf(kNetPrinterError), 0);
}

}  // namespace
}  // namespace zk::statmon
