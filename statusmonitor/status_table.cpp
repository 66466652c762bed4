/*
 * Maps result codes to a severity and a Japanese message for the user, using one constant table
 * searched from top to bottom. SeverityOf and MessageOf both go through RowOf, which tries the
 * exact code first and then a family code built from the code's magnitude. A code of 0 or above
 * never reaches the table: its severity is 0 and its message is the busy text. MessageOf first
 * rewords the network printer error code from the bits in `netError`. FailureText puts a step's
 * text in front of that message.
 */
#include "statusmonitor/status_table.h"

#include <array>
#include <optional>

#include "printeraccess/common/net_result.h"

namespace zk::statmon {
namespace {

// Each row pairs a code with a severity from 1 to 4 and a message. Printer sense values are
// wrapped by SenseError and other codes by NegativeCode. Find returns the first row that matches,
// so row order decides which row wins for a code. Several codes share the same message but keep
// their own severity.
constexpr std::array<StatusEntry, kStatusTableRows> kTable{{
    {SenseError(SenseValue(0x02, 0xD0, 0x00)), 3, u"カードがありません。カードを補充してください。"},
    {SenseError(SenseValue(0x02, 0xD1, 0x00)), 3, u"プリンタドアが開いています。ドアを閉め、RESETとENTERボタンを押してプリンタを初期化してください。"},
    {SenseError(SenseValue(0x02, 0xD6, 0x00)), 3, u"インクリボンカセット、あるいは再転写フィルムカセットが付いていません。"},
    {SenseError(SenseValue(0x02, 0xD7, 0x00)), 3, u"クリーニングユニットが付いていません。"},
    {SenseError(SenseValue(0x02, 0xD3, 0x00)), 2, u"カード搬送中です。"},
    {SenseError(SenseValue(0x02, 0xD4, 0x00)), 2, u"印刷中です。"},
    {SenseError(SenseValue(0x02, 0xD5, 0x00)), 2, u"印刷とカード搬送中です。"},
    {SenseError(SenseValue(0x02, 0xFD, 0x00)), 1, u"パワーセーブ中です。"},
    {SenseError(SenseValue(0x02, 0xFE, 0x00)), 3, u"パスワード認証が終了していません。"},
    {SenseError(SenseValue(0x02, 0xDA, 0x00)), 1, u"プリヒート中です。"},
    {SenseError(SenseValue(0x02, 0xDB, 0x00)), 1, u"初期化中です。"},
    {SenseError(SenseValue(0x02, 0xDC, 0x00)), 1, u"オフライン動作中です。"},
    {SenseError(SenseValue(0x02, 0xDD, 0x00)), 1, u"オフライン動作中です。"},
    {SenseError(SenseValue(0x03, 0x90, 0x00)), 3, u"給紙ジャムが発生しました。プリンタの電源を切り、カードトレイを外してカードを取り除いてください。"},
    {SenseError(SenseValue(0x03, 0x91, 0x00)), 3, u"プリンタ内でカードジャムが発生しました。プリンタの電源を切り、プリンタドアを開けてカードを取り除いてください。"},
    {SenseError(SenseValue(0x03, 0x92, 0x00)), 3, u"プリンタ内でカードジャムが発生しました。プリンタの電源を切り、プリンタドアを開けてカードを取り除いてください。"},
    {SenseError(SenseValue(0x03, 0x93, 0x00)), 3, u"プリンタ内でカードジャムが発生しました。プリンタの電源を切り、プリンタドアを開けてカードを取り除いてください。"},
    {SenseError(SenseValue(0x03, 0x94, 0x00)), 3, u"プリンタ内でカードジャムが発生しました。プリンタの電源を切り、プリンタドアを開けてカード排出口のカードを取り除いてください。"},
    {SenseError(SenseValue(0x03, 0xA0, 0x00)), 3, u"再転写フィルムが切れています。"},
    {SenseError(SenseValue(0x03, 0xA1, 0x00)), 3, u"再転写フィルムのマークが見つかりません。再転写フィルムを正しく取り付けてください。"},
    {SenseError(SenseValue(0x03, 0xAD, 0x00)), 3, u"磁気ストライプの書き込みでエラーが発生しました。"},
    {SenseError(SenseValue(0x03, 0xAE, 0x00)), 3, u"磁気ストライプの読み込みでエラーが発生しました。"},
    {SenseError(SenseValue(0x03, 0xB0, 0x00)), 3, u"インクリボンが切れています。"},
    {SenseError(SenseValue(0x03, 0xB1, 0x00)), 3, u"インクリボンを正しく認識できません。インクリボンを正しく取り付けてください。"},
    {SenseError(SenseValue(0x03, 0xBB, 0x00)), 3, u"外部ICユニットでカードジャムが発生しました。外部ICユニット内のカードを取り除いてください。"},
    {SenseError(SenseValue(0x04, 0xA9, 0x00)), 3, u"磁気エンコード部が正しく取り付けられていません。プリンタの電源を落とし、正しく取り付けてください。"},
    {SenseError(SenseValue(0x04, 0xAB, 0x00)), 3, u"磁気エンコード部で機構障害が発生しました｡プリンタの電源を入れ直し、プリンタを初期化してください。 "},
    {SenseError(SenseValue(0x04, 0xAC, 0x00)), 3, u"磁気エンコード部でハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {SenseError(SenseValue(0x04, 0xAF, 0x00)), 3, u"磁気エンコード部との通信で障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {SenseError(SenseValue(0x04, 0xB9, 0x00)), 3, u"外部ICユニットが正しく取り付けられていません。プリンタの電源を落とし、正しく取り付けてください。"},
    {SenseError(SenseValue(0x04, 0xBA, 0x00)), 3, u"外部ICユニットの設定が正しくありません。プリンタの電源を落とし、外部ICユニットのスイッチを正しく設定してください。"},
    {SenseError(SenseValue(0x04, 0xBE, 0x00)), 3, u"外部ICユニットとの通信で障害が発生しました。プリンタの電源を落とし、通信ケーブルを正しく接続してください。"},
    {SenseError(SenseValue(0x04, 0xBF, 0x00)), 3, u"ラミネータとの通信で障害が発生しましたプリンタの電源を落とし、通信ケーブルを正しく接続してください。。"},
    {SenseError(SenseValue(0x04, 0xC0, 0x00)), 3, u"反転機でハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {SenseError(SenseValue(0x04, 0xC1, 0x00)), 3, u"ヒータカムでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {SenseError(SenseValue(0x04, 0xD8, 0x00)), 3, u"プリンタでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {SenseError(SenseValue(0x04, 0xF0, 0x00)), 3, u"再転写ローラの温度が高すぎます。プリンタの電源を落とし、冷やしてから再開してください。"},
    {SenseError(SenseValue(0x04, 0xF1, 0x00)), 3, u"再転写ローラでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {SenseError(SenseValue(0x04, 0xF2, 0x00)), 3, u"再転写ローラサーミスタでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {SenseError(SenseValue(0x04, 0xF3, 0x00)), 3, u"反り矯正ローラの温度が高すぎます。プリンタの電源を落とし、冷やしてから再開してください。"},
    {SenseError(SenseValue(0x04, 0xF4, 0x00)), 3, u"反り矯正ローラでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {SenseError(SenseValue(0x04, 0xF5, 0x00)), 3, u"反り矯正ローラサーミスタで障害が発生しました。。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {SenseError(SenseValue(0x04, 0xF6, 0x00)), 3, u"プリンタ内温度が低すぎます。プリンタの電源を落とし、暖まってから再開してください。"},
    {SenseError(SenseValue(0x04, 0xF8, 0x00)), 3, u"サーマルヘッドの温度が高すぎます。プリンタの電源を落とし、冷やしてから再開してください。"},
    {SenseError(SenseValue(0x04, 0xFA, 0x00)), 3, u"プリンタでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {SenseError(SenseValue(0x05, 0x1A, 0x00)), 3, u"プリンタへのコマンドが正しくありません。"},
    {SenseError(SenseValue(0x05, 0x20, 0x00)), 3, u"プリンタへのコマンドが正しくありません。"},
    {SenseError(SenseValue(0x05, 0x24, 0x00)), 3, u"プリンタへのコマンドが正しくありません。"},
    {SenseError(SenseValue(0x05, 0x25, 0x00)), 3, u"プリンタへのコマンドが正しくありません。"},
    {SenseError(SenseValue(0x05, 0x26, 0x00)), 3, u"プリンタへのコマンドが正しくありません。"},
    {SenseError(SenseValue(0x05, 0x2A, 0x00)), 3, u"プリンタへのコマンド発行順序が正しくありません。"},
    {SenseError(SenseValue(0x05, 0x2B, 0x00)), 3, u"プリンタへの磁気データが正しくありません。"},
    {SenseError(SenseValue(0x05, 0x2C, 0x00)), 3, u"対象ICユニットが実装されていません。"},
    {SenseError(SenseValue(0x05, 0x2D, 0x00)), 3, u"対象磁気ユニットが実装されていません。"},
    {SenseError(SenseValue(0x05, 0xFB, 0x00)), 3, u"プリンタへのダウンロードデータが正しくありません。ファイルを確認してください。"},
    {SenseError(SenseValue(0x06, 0x28, 0x00)), 1, u"プリンタがRESETボタンで初期化されました。"},
    {SenseError(SenseValue(0x06, 0x29, 0x00)), 1, u"プリンタの電源が投入されました。"},
    {SenseError(SenseValue(0x42, 0xA2, 0x00)), 3, u"再転写フィルムがありません。新しいフィルムと交換してください。"},
    {SenseError(SenseValue(0x42, 0xB2, 0x00)), 3, u"インクリボンがありません。新しいインクリボンと交換してください。"},
    {SenseError(SenseValue(0x04, 0x44, 0x00)), 3, u"プリンタでハードウェア障害が発生しました。プリンタの電源を入れ直し、プリンタを初期化してください。"},
    {NegativeCode(0x02000001u), 4, u"RO Vezu Vezuvudで障害が発生しました。メモリ不足です。"},
    {NegativeCode(0x02000002u), 4, u"RO Vezu Vezuvudで障害が発生しました。RO Vezu Vezuvudが命令を受け付けません。"},
    {NegativeCode(0x02000003u), 4, u"RO Vezu Vezuvudで障害が発生しました。コマンドが異常終了しました。"},
    {NegativeCode(0x02000004u), 1, u"プリンタがみつかりません。接続を確認して下さい。"},
    {NegativeCode(0x02000005u), 4, u"RO Vezu Vezuvudで障害が発生しました。プリンタ用ポートが見つかりません。。"},
    {NegativeCode(0x02000006u), 1, u"プリンタがみつかりません。接続を確認して下さい。"},
    {NegativeCode(0x02010000u), 3, u"RO Vezu Vezuvudで障害が発生しました。SRBステータスが異常です。"},
    {NegativeCode(0x02020000u), 3, u"RO Vezu Vezuvudで障害が発生しました。HAステータスが異常です。"},
    {NegativeCode(0x02030000u), 4, u"RO Vezu Vezuvudで障害が発生しました。ターゲットステータスが異常です。"},
    {NegativeCode(0x09000001u), 3, u"DLLで障害が発生しました。パラメータが不正です。"},
    {NegativeCode(0x09000002u), 1, u"プリンタが見つかりません。接続を確認して下さい。"},
    {NegativeCode(0x09000003u), 4, u"DLLで障害が発生しました。メモリ不足です。"},
    {NegativeCode(0x09000004u), 4, u"DLLで障害が発生しました。ファイルの読み込みに失敗しました。"},
    {NegativeCode(0x09000005u), 4, u"DLLで障害が発生しました。イメージの取得に失敗しました。"},
    {SenseError(SenseValue(0x02, 0xDE, 0x00)), 3, u"ファームウェアをダウンロードできません。プリンタをダウンロードモードにしてください。"},
    {SenseError(SenseValue(0x03, 0x95, 0x00)), 3, u"カードが給紙されませんでした。"},
    {SenseError(SenseValue(0x05, 0x27, 0x00)), 3, u"インクの指定が正しくありません。"},
    {NegativeCode(0x00000002u), 3, u"ネットワークで障害が発生しました。Windows Socketのエラーです。"},
    {NegativeCode(0x00000003u), 1, u"ネットワークが切断されました。"},
    {NegativeCode(0x00000004u), 4, u"DLLで障害が発生しました。 非サポーファンクションです。"},
    {NegativeCode(0x00000005u), 1, u"ネットワークで障害が発生しました。応答待ちタイムアウトです。"},
    {NegativeCode(0x00000006u), 4, u"未定義のメッセージを受信しました。"},
    {NegativeCode(0x00000010u), 1, u"ネットワークの送受信でエラーが発生しました。再試行してください。"},
}};

// MessageOf returns this text for every code of 0 or above, including 0 itself.
constexpr std::u16string_view kBusyText = u"プリンタがビジー状態です";

// A linear scan in table order. It returns a pointer into the static table, which stays valid for
// the whole program, or nullptr when no row has the code.
const StatusEntry* Find(ResultCode code) {
  for (const StatusEntry& row : kTable) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// The exact row, else the family row of the magnitude's high half.
const StatusEntry* RowOf(ResultCode code) {
  // A code that has an exact row never reaches the family lookup, even when its family also has a
  // row.
  if (const StatusEntry* exact = Find(code)) return exact;
  // The second lookup can also miss, so callers must handle nullptr. If the mask keeps the high
  // half, as the header states, a magnitude of 0x02010005 becomes 0x02010000 and takes that row's
  // severity of 3.
  return Find(NegativeCode(Magnitude(code) & kSubFamilyMask));
}

}  // namespace

// The span covers the whole table in search order, so callers see the same first-wins order as
// Find.
std::span<const StatusEntry> StatusTable() { return kTable; }

StatusSeverity SeverityOf(ResultCode code) {
  // Non-negative codes are not looked up at all, so a table row can never give them a severity.
  if (code >= 0) return kSeverityNone;
  const StatusEntry* row = RowOf(code);
  // A code with neither an exact row nor a family row counts as no alert.
  return row != nullptr ? row->severity : kSeverityNone;
}

std::u16string MessageOf(ResultCode code, std::int32_t netError) {
  // This check comes before the network rewrite, so a non-negative code always gets the busy text
  // whatever `netError` holds.
  if (code >= 0) return std::u16string(kBusyText);
  // The network printer error itself has no row here. It is replaced by the printer's own sense
  // value, or by the malformed-reply code.
  if (code == kNetPrinterError) {
    const auto bits = static_cast<std::uint32_t>(netError);
    // A `netError` with no family bits is taken as raw sense bytes and looked up as a SenseError
    // row.
    if ((bits & kFamilyMask) == 0) code = SenseError(bits);
    // This test runs after the first one, so when the low 24 bits are all zero the malformed-reply
    // code wins over any sense value set just above.
    if ((bits & 0xFFFFFFu) == 0) code = kNetMalformedReply;
  }
  const StatusEntry* row = RowOf(code);
  // An unknown code gives an empty message. FailureText then ends with just its label.
  return row != nullptr ? std::u16string(row->message) : std::u16string();
}

std::u16string FailureText(std::u16string_view step, ResultCode code, std::int32_t netError) {
  // Only a carriage return separates the step from the label, with no line feed. The message
  // follows the label directly.
  return std::u16string(step) + u"\r詳細：" + MessageOf(code, netError);
}

}  // namespace zk::statmon
