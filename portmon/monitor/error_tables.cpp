// The rows of the error tables of both builds, in search order. A table is
// a run of segments; the USB build's tables B and E leave out the network
// segments.
#include "portmon/monitor/error_tables.h"

namespace zk::portmon {
namespace {

// Only a cast: each row is written as the unsigned 32-bit pattern of its negative code.
constexpr ResultCode Row(std::uint32_t code) { return static_cast<ResultCode>(code); }

// Table A is compared on the whole magnitude. One code may have several rows with different phase
// flags, and the first row whose flag is set for the phase wins: 0xFEFC7000 gives one message in
// phases 0 to 2 and another in phase 3 (kEncoding). A row whose four flags are all zero, such as
// 0xFEF9D800, is never returned by LookupError and is reached only through ForEachRow.
constexpr ErrorEntry kTableA[] = {
    {Row(0xFEFD2D00u), {1, 1, 0, 0}, 2, u"装置は動作中です", 11},
    {Row(0xFEFD2C00u), {1, 1, 0, 0}, 2, u"装置は動作中です", 11},
    {Row(0xFEFD2B00u), {1, 1, 0, 0}, 2, u"装置は動作中です", 11},
    {Row(0xFEFD3000u), {1, 1, 0, 0}, 2, u"カードがないか、カードトレイが開いています", 3},
    {Row(0xFEFD2F00u), {1, 1, 0, 0}, 2, u"プリンタドアが開いています", 7},
    {Row(0xFEFD2F00u), {0, 0, 1, 1}, 1, u"プリンタドアが開いています", 7},
    {Row(0xFEFD2A00u), {1, 1, 0, 0}, 2, u"カセットがありません", 6},
    {Row(0xFEFD2A00u), {0, 0, 1, 0}, 1, u"カセットがありません", 6},
    {Row(0xFEFD2900u), {1, 1, 0, 0}, 2, u"クリーニングユニットがありません", 8},
    {Row(0xFEFD2900u), {0, 0, 1, 1}, 1, u"クリーニングユニットがありません", 8},
    {Row(0xFEFD2600u), {1, 1, 0, 0}, 2, u"プリヒート中", 11},
    {Row(0xFEFD2600u), {0, 0, 1, 0}, 1, u"プリヒート中", 11},
    {Row(0xFEFD2500u), {1, 1, 0, 0}, 2, u"初期化中です", 11},
    {Row(0xFEFD2500u), {0, 0, 1, 1}, 1, u"初期化中です", 11},
    {Row(0xFEFD2400u), {1, 1, 1, 1}, 1, u"オフラインテスト中か、クリーニング中です", 8},
    {Row(0xFEFD2300u), {1, 1, 0, 0}, 2, u"操作パネル使用中か、輸送モードです", 8},
    {Row(0xFEFD2300u), {0, 0, 1, 1}, 1, u"操作パネル使用中か、輸送モードです", 8},
    {Row(0xFEFD0300u), {1, 1, 0, 0}, 3, u"パワーセーブ中です", 12},
    {Row(0xFEFD0300u), {0, 0, 1, 1}, 1, u"パワーセーブ中です", 12},
    {Row(0xFEFD0200u), {1, 1, 0, 0}, 2, u"パスワード認証が修了していません", 8},
    {Row(0xFEFD0200u), {0, 0, 1, 0}, 1, u"パスワード認証が修了していません", 8},
    {Row(0xFEFC7000u), {1, 1, 1, 0}, 2, u"カードの給紙に失敗しました", 2},
    {Row(0xFEFC7000u), {0, 0, 0, 1}, 1, u"カードが詰りました", 2},
    {Row(0xFEFC6F00u), {1, 1, 1, 1}, 1, u"カードが詰りました", 2},
    {Row(0xFEFC6E00u), {1, 1, 1, 1}, 1, u"カードが詰りました", 2},
    {Row(0xFEFC6D00u), {1, 1, 1, 0}, 1, u"カードが詰りました", 2},
    {Row(0xFEFC6C00u), {1, 1, 1, 0}, 1, u"カードが詰りました", 2},
    {Row(0xFEFC6B00u), {1, 1, 1, 0}, 1, u"右側給紙でカードがありません", 3},
    {Row(0xFEFC6B00u), {0, 0, 0, 1}, 1, u"カードが詰りました", 2},
    {Row(0xFEFC4500u), {1, 1, 1, 1}, 1, u"カードが詰りました", 2},
    {Row(0xFEFC6000u), {1, 1, 1, 0}, 1, u"再転写フィルムが異常です", 5},
    {Row(0xFEFC5F00u), {1, 1, 1, 0}, 1, u"再転写フィルムが異常です", 5},
    {Row(0xFEFC5000u), {1, 1, 1, 0}, 1, u"インクリボンが異常です", 5},
    {Row(0xFEFC4F00u), {1, 1, 1, 0}, 1, u"インクリボンが異常です", 5},
    {Row(0xFEFC5300u), {0, 0, 0, 1}, 1, u"磁気エンコーダの書込みエラーです", 5},
    {Row(0xFEFC5200u), {0, 0, 0, 1}, 1, u"磁気エンコーダの書込みエラーです", 5},
    {Row(0xFEFAD900u), {1, 1, 1, 1}, 0, u"インクリボンの指定が間違っています", 8},
    {Row(0xFEFAD500u), {0, 0, 0, 1}, 0, u"磁気エンコーダの書込みエラーです", 8},
    {Row(0xFEFAD400u), {1, 1, 1, 1}, 0, u"ICエンコーダがありません", 8},
    {Row(0xFEFAD300u), {1, 1, 1, 1}, 0, u"MGエンコーダがありません", 8},
    {Row(0xFEF9D800u), {0, 0, 0, 0}, 1, u"初期化中です", 11},
    {Row(0xFEF9D700u), {0, 0, 0, 0}, 1, u"初期化中です", 11},
    {Row(0xFEBD4E00u), {1, 1, 0, 0}, 2, u"インクリボンが終了しました", 6},
    {Row(0xFEBD4E00u), {0, 0, 1, 0}, -1, u"インクリボンが終了しました", 6},
    {Row(0xFEBD5E00u), {1, 1, 0, 0}, 2, u"再転写フィルムが終了しました", 6},
    {Row(0xFEBD5E00u), {0, 0, 1, 0}, -1, u"再転写フィルムが終了しました", 6},
};

// Table B: monitor codes, the network codes of the TCP/IP build, file errors.
constexpr ErrorEntry kTableBMonitor[] = {
    {Row(0xEFFFFEFDu), {0, 0, 0, 1}, 1, u"磁気エンコーダの書込みエラーです", 5},
    {Row(0xEFFFFDFFu), {0, 0, 0, 1}, 0, u"接触ＩＣエンコードのソフトウェアがありません", 8},
    {Row(0xEFFFFDFEu), {0, 0, 0, 1}, 1, u"接触ＩＣエンコーダの通信エラーです", 8},
    {Row(0xEFFFFDFDu), {0, 0, 0, 1}, 1, u"接触ＩＣエンコーダの書込みエラーです", 5},
    {Row(0xEFFFFCFFu), {0, 0, 0, 1}, 0, u"非接触ＩＣエンコードのソフトウェアがありません", 8},
    {Row(0xEFFFFCFEu), {0, 0, 0, 1}, 1, u"非接触ＩＣエンコーダの通信エラーです", 8},
    {Row(0xEFFFFCFDu), {0, 0, 0, 1}, 1, u"非接触ＩＣエンコーダの書込みエラーです", 5},
    {Row(0xEFFFF000u), {0, 0, 1, 0}, 4, u"印刷データがありません", 5},
    {Row(0xEFFFE000u), {1, 1, 0, 0}, 1, u"プリンタが見つかりません", 1},
    {Row(0xEFFFE000u), {0, 0, 1, 1}, 1, u"ポートドライバがエラーを検出しました", 1},
    {Row(0xEFFFDFFFu), {1, 1, 1, 1}, 1, u"ポートドライバがエラーを検出しました", 1},
    {Row(0xEFFFDFFDu), {0, 0, 0, 0}, 1, u"初期化中です", 11},
    {Row(0xEFFFEFFFu), {1, 1, 1, 1}, 0, u"インクリボンの指定が間違っています", 8},
    {Row(0xEFFFEFFEu), {1, 1, 1, 1}, 0, u"インクリボンの指定が間違っています", 8},
    {Row(0xEFFFEFFDu), {1, 1, 1, 1}, 0, u"ICエンコーダがありません", 8},
    {Row(0xEFFFEFFCu), {1, 1, 1, 1}, 0, u"MGエンコーダがありません", 8},
    {Row(0xEFFFFBFFu), {1, 0, 0, 0}, 0, u"ユーザプログラムが見つかりませんでした", 8},
    {Row(0xEFFFFBFDu), {1, 0, 0, 0}, -1, u"ユーザ関数がエラーを返しました", 8},
};
// Kept as a separate segment so the USB build's table B can leave these rows out by listing only
// kTableBMonitor and kTableBFile.
constexpr ErrorEntry kTableBNetwork[] = {
    {Row(0xFBFFFFFDu), {1, 1, 1, 1}, 0, u"接続が切れました", 8},
    {Row(0xFBFFFFFCu), {1, 1, 1, 1}, 0, u"不正な処理を行いました", 8},
    {Row(0xFBFFFFFBu), {1, 1, 1, 1}, 0, u"時間内に処理を終了できませんでした", 8},
    {Row(0xFBFFFFFAu), {1, 1, 1, 1}, 0, u"受信したデータが無効です", 8},
    {Row(0xFBEFFFFFu), {1, 0, 0, 0}, 2, u"プリンタはビジー状態です", 8},
    {Row(0xFBEFFFEFu), {1, 1, 1, 1}, 0, u"予期しない問題が発生しました", 8},
    {Row(0xFBEFFFEEu), {1, 1, 1, 1}, 0, u"予期しない問題が発生しました", 8},
    {Row(0xFBEFFFDFu), {1, 1, 1, 1}, 0, u"受信したデータが無効です", 8},
};
// These messages hold a %s; LookupError returns the text as it stands, so filling it in is left to
// whoever shows it.
constexpr ErrorEntry kTableBFile[] = {
    {Row(0xEFFFD000u), {1, 0, 0, 0}, 0, u"指定されたLUTファイルが見つかりません。\n(%s)", 8},
    {Row(0xEFFFCFFFu), {1, 0, 0, 0}, 0, u"指定されたLUTファイルを開けません。\n(%s)", 8},
    {Row(0xEFFFCFFEu), {1, 0, 0, 0}, 0, u"指定されたLUTファイルを開けません。\n(%s)", 8},
    {Row(0xEFFFCFFDu), {1, 0, 0, 0}, 0, u"指定されたLUTファイルを開けません。\n(%s)", 8},
    {Row(0xEFFFCFFCu), {1, 0, 0, 0}, 0, u"指定されたUVファイルが見つかりません。\n(%s)", 8},
    {Row(0xEFFFCFFBu), {1, 0, 0, 0}, 0, u"指定されたUVファイルを開けません。\n(%s)", 8},
    {Row(0xEFFFCFFAu), {1, 0, 0, 0}, 0, u"指定されたUVファイルを開けません。\n(%s)", 8},
    {Row(0xEFFFCFF9u), {1, 0, 0, 0}, 0, u"指定されたUVファイルを開けません。\n(%s)", 8},
};

// Table D compares only the bits that kMaskSenseKey keeps, so each row stands for every code
// sharing those bits, and it is reached only when tables A to C found no row.
constexpr ErrorEntry kTableD[] = {
    {Row(0xFEFE0000u), {1, 1, 1, 1}, 1, u"装置は準備中です", 8},
    {Row(0xFEFD0000u), {1, 1, 1, 1}, 1, u"メディアエラーを検出しました", 5},
    {Row(0xFEFC0000u), {1, 1, 1, 1}, 1, u"ハードウェアエラーを検出しました", 8},
    {Row(0xFEFB0000u), {1, 1, 1, 1}, 1, u"コマンドエラーを検出しました", 8},
    {Row(0xFEFA0000u), {0, 0, 0, 0}, 1, u"装置の状態が変化しました", 11},
    {Row(0xFEF50000u), {1, 1, 1, 1}, 1, u"コマンドが中止されました", 8},
};

// Table E: result families; the socket and network-library rows are the TCP/IP build's.
constexpr ErrorEntry kTableEFirst[] = {
    {Row(0xFF000000u), {1, 1, 1, 1}, 1, u"印刷コマンドのエラーを検出しました", 8},
    {Row(0xFE000000u), {1, 0, 0, 0}, 1, u"プリンタが見つかりません", 1},
    {Row(0xFE000000u), {0, 1, 1, 1}, 1, u"ポートドライバがエラーを検出しました", 1},
};
// Like kTableBNetwork, this segment is listed only in the TCP/IP build's table E.
constexpr ErrorEntry kTableENetwork[] = {
    {Row(0xFD000000u), {1, 0, 0, 0}, 1, u"プリンタが見つかりませんでした", 8},
    {Row(0xFD000000u), {0, 1, 1, 1}, 0, u"予期しない問題が発生しました", 8},
    {Row(0xFC000000u), {1, 1, 1, 1}, 0, u"予期しない問題が発生しました", 8},
};
// Listed after kTableENetwork in the TCP/IP list, so both builds try the family rows in the same
// order apart from the network ones.
constexpr ErrorEntry kTableELast[] = {
    {Row(0xF7000000u), {1, 0, 0, 0}, 1, u"プリンタが見つかりません", 1},
    {Row(0xF7000000u), {0, 1, 1, 1}, 1, u"その他のエラーです", 8},
};

using Segment = std::span<const ErrorEntry>;
// Each list is the ordered rows of one table; segments are searched front to back, so for equal
// keys an earlier segment takes precedence.
constexpr Segment kSegmentsA[] = {kTableA};
constexpr Segment kSegmentsBTcpIp[] = {kTableBMonitor, kTableBNetwork, kTableBFile};
constexpr Segment kSegmentsBUsb[] = {kTableBMonitor, kTableBFile};
// Table C has no rows, so it is searched but matches no code.
constexpr std::span<const Segment> kSegmentsC{};
constexpr Segment kSegmentsD[] = {kTableD};
constexpr Segment kSegmentsETcpIp[] = {kTableEFirst, kTableENetwork, kTableELast};
constexpr Segment kSegmentsEUsb[] = {kTableEFirst, kTableELast};

// Every mask clears bit 31, so the key is built from the magnitude's low 31 bits before
// NegativeCode turns it back into a row code.
constexpr std::uint32_t kMaskWhole = 0x7FFFFFFFu;
constexpr std::uint32_t kMaskLowByte = 0x7FFFFF00u;
// Keeps bits 24 to 30 and 16 to 19; the high nibble of the third byte and the two low bytes are
// ignored.
constexpr std::uint32_t kMaskSenseKey = 0x7F0F0000u;
// Keeps bits 24 to 30 only, so one row matches a whole code family.
constexpr std::uint32_t kMaskFamily = 0x7F000000u;

// Tables are searched in this array's order, A first, so a whole-code row in A or B always wins
// over a masked row in C, D or E.
constexpr std::array<ErrorTable, 5> kTcpIpTables{{
    {'A', kMaskWhole, kSegmentsA},
    {'B', kMaskWhole, kSegmentsBTcpIp},
    {'C', kMaskLowByte, kSegmentsC},
    {'D', kMaskSenseKey, kSegmentsD},
    {'E', kMaskFamily, kSegmentsETcpIp},
}};
// The same as kTcpIpTables, except that tables B and E use the USB segment lists.
constexpr std::array<ErrorTable, 5> kUsbTables{{
    {'A', kMaskWhole, kSegmentsA},
    {'B', kMaskWhole, kSegmentsBUsb},
    {'C', kMaskLowByte, kSegmentsC},
    {'D', kMaskSenseKey, kSegmentsD},
    {'E', kMaskFamily, kSegmentsEUsb},
}};

}  // namespace

std::span<const ErrorTable> TcpIpErrorTables() { return kTcpIpTables; }
std::span<const ErrorTable> UsbErrorTables() { return kUsbTables; }

// The choice is made at compile time; TcpIpErrorTables and UsbErrorTables give either build's
// tables whichever build this is.
std::span<const ErrorTable> BuildErrorTables() {
#if defined(ZK_MONITOR_USB)
  return kUsbTables;
#else
  return kTcpIpTables;
#endif
}

// Scans table by table, segment by segment and row by row, and returns the first match together
// with a pointer to that row, so callers can tell a table answer from the default.
ErrorLookup LookupError(std::span<const ErrorTable> tables, JobPhase phase, ResultCode code) {
  // The phase indexes each row's four flags; a value of 4 or more matches no row and falls through
  // to the default answer.
  const auto p = static_cast<std::size_t>(phase);
  for (const ErrorTable& table : tables) {
    // The key is recomputed for each table because each table has its own mask. The code is
    // reduced to its magnitude, masked, then made negative again to compare with the stored
    // negative rows.
    const ResultCode key = NegativeCode(Magnitude(code) & table.keyMask);
    for (const auto& segment : table.segments) {
      for (const ErrorEntry& row : segment) {
        if (row.code == key && p < kPhaseCount && row.phases[p] != 0) {
          return {row.dialogKind, row.message, row.portStatus, &row};
        }
      }
    }
  }
  // Nothing matched in any table: dialog kind 1, the shared "other error" text and status
  // kUserIntervention (8).
  return {1, kOtherErrorMessage, port_status::kUserIntervention, nullptr};
}

}  // namespace zk::portmon
