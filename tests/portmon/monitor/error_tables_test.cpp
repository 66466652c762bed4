// The error tables of both builds row by row against the committed golden
// file, the search's masks and phases, and the question record built from a
// row.
#include "platform/text/utf.h"
#include "portmon/common/opt_ui_records.h"
#include "portmon/monitor/error_tables.h"
#include "portmon/monitor/user_question.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zk::portmon {
namespace {

// Prints the code's unsigned 32-bit pattern as eight upper-case hex digits, so a negative code
// reads as its pattern (0xFEFD2F00) rather than as a signed decimal.
std::string Hex(ResultCode code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<std::uint32_t>(code));
  return text;
}

// One line a row; the message's line break written as \n.
std::string Dump(const char* build, std::span<const ErrorTable> tables) {
  std::ostringstream out;
  for (const ErrorTable& table : tables) {
    // Declared inside the table loop, so row numbers in the dump restart at 1 for each table.
    std::size_t index = 0;
    table.ForEachRow([&](const ErrorEntry& row) {
      std::string phases;
      for (std::size_t p = 0; p < kPhaseCount; ++p) {
        // Joins the indices of set phase flags with commas, e.g. flags at 0 and 3 give "0,3"; a
        // row with none prints "none".
        if (row.phases[p] != 0) phases += (phases.empty() ? "" : ",") + std::to_string(p);
      }
      std::string message = text::Narrow(row.message);
      // The search resumes at the inserted backslash, which is not a line break, so the loop ends
      // after the last break and each row stays on one dump line.
      for (std::size_t at = 0; (at = message.find('\n', at)) != std::string::npos;) message.replace(at, 1, "\\n");
      char mask[16];
      std::snprintf(mask, sizeof mask, "0x%08X", table.keyMask);
      out << build << " " << table.name << "[" << ++index << "] mask=" << mask << " code=" << Hex(row.code)
          << " phases=" << (phases.empty() ? "none" : phases) << " kind=" << row.dialogKind
          << " status=" << row.portStatus << " message=" << message << "\n";
    });
  }
  return out.str();
}

TEST(ErrorTables, EveryRowOfBothBuildsMatchesTheGoldenFile) {
  const std::string dump = Dump("tcpip", TcpIpErrorTables()) + Dump("usb", UsbErrorTables());
  const std::string path = std::string(ZK_TEST_DATA_DIR) + "/error_tables.golden.txt";
  // With ZK_UPDATE_GOLDEN set, the dump is written over the golden file before it is read back, so
  // that run's comparison always passes; binary mode keeps line endings byte for byte.
  if (std::getenv("ZK_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << dump;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  // Reads the whole file as raw bytes so the comparison with the dump is exact.
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(dump, golden);
}

TEST(ErrorTables, RowCountsAndMessageWidths) {
  const auto count = [](const ErrorTable& t) {
    std::size_t n = 0;
    t.ForEachRow([&](const ErrorEntry&) { ++n; });
    return n;
  };
  // Expected row counts for the five tables of each build; table 2 is empty in both, and the
  // builds differ only at tables 1 and 4.
  const std::array<std::size_t, 5> tcpIp{46, 34, 0, 6, 8}, usb{46, 26, 0, 6, 5};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(count(TcpIpErrorTables()[i]), tcpIp[i]) << i;
    EXPECT_EQ(count(UsbErrorTables()[i]), usb[i]) << i;
  }
  for (const auto tables : {TcpIpErrorTables(), UsbErrorTables()}) {
    for (const ErrorTable& table : tables) {
      table.ForEachRow([](const ErrorEntry& row) {
        // Every row code is negative; the lookup cases further down pass their codes, positive
        // ones included, through QuestionCode before LookupError.
        EXPECT_LT(row.code, 0);
        // Hex(row.code) names the offending row when a message is wider than kErrorMessageChars.
        EXPECT_LE(row.message.size(), kErrorMessageChars) << Hex(row.code);
      });
    }
  }
}

// One expected lookup outcome: which build's tables, the job phase and raw code going in, and the
// dialog kind, port status and message coming out.
struct LookupCase {
  const char* what;
  bool usb;
  JobPhase phase;
  ResultCode code;  // before the mapping of try-again values
  std::int32_t kind;
  std::uint32_t status;
  std::u16string_view message;
};

// Lets the cases write codes as their 32-bit patterns; 0xFEFD2F00, for example, becomes a negative
// ResultCode.
ResultCode C(std::uint32_t code) { return static_cast<ResultCode>(code); }

TEST(ErrorTables, LookupByMaskPhaseAndBuild) {
  using enum JobPhase;
  // The same code can give different answers by phase (ribbon out: kind 2 at job start, -1 while
  // printing, table D's key row while encoding) and by build (connection closed has its own row
  // only in the TCP/IP tables); a code that matches no row falls back to kind 1, status 8 and
  // kOtherErrorMessage.
  const LookupCase cases[] = {
      {"sense D3/05 falls to the sense-key row", false, kJobStart, C(0xFEFD2CFB), 1, 8, u"装置は準備中です"},
      {"positive 2 at job start", false, kJobStart, 2, 2, 11, u"装置は動作中です"},
      {"positive 2 while feeding", false, kCardFeed, 2, 2, 11, u"装置は動作中です"},
      {"positive 2 while printing: table D", false, kPrinting, 2, 1, 8, u"装置は準備中です"},
      {"positive 1", false, kEncoding, 1, 1, 1, u"ポートドライバがエラーを検出しました"},
      {"positive 3 has no phase", false, kJobStart, 3, 1, 8, kOtherErrorMessage},
      {"other positive values match nothing", false, kJobStart, 7, 1, 8, kOtherErrorMessage},
      {"door open at job start", false, kJobStart, C(0xFEFD2F00), 2, 7, u"プリンタドアが開いています"},
      {"door open while printing", false, kPrinting, C(0xFEFD2F00), 1, 7, u"プリンタドアが開いています"},
      {"ribbon out at job start", false, kJobStart, C(0xFEBD4E00), 2, 6, u"インクリボンが終了しました"},
      {"ribbon out while printing", false, kPrinting, C(0xFEBD4E00), -1, 6, u"インクリボンが終了しました"},
      {"ribbon out while encoding: key 2 of table D", false, kEncoding, C(0xFEBD4E00), 1, 8, u"装置は準備中です"},
      {"unit attention rows have no phase: table E", false, kJobStart, C(0xFEF9D700), 1, 8,
       u"印刷コマンドのエラーを検出しました"},
      {"refused session", false, kJobStart, C(0xFBEFFFFF), 2, 8, u"プリンタはビジー状態です"},
      {"connection closed", false, kPrinting, C(0xFBFFFFFD), 0, 8, u"接続が切れました"},
      {"connection closed, USB build", true, kPrinting, C(0xFBFFFFFD), 1, 8, kOtherErrorMessage},
      {"socket error family at job start", false, kJobStart, C(0xFCFFD8B3), 1, 8, u"プリンタが見つかりませんでした"},
      {"socket error family while printing", false, kPrinting, C(0xFCFFD8B3), 0, 8, u"予期しない問題が発生しました"},
      {"library family", false, kJobStart, C(0xFBF00001), 0, 8, u"予期しない問題が発生しました"},
      {"printer not found", false, kJobStart, C(0xEFFFE000), 1, 1, u"プリンタが見つかりません"},
      {"file error", true, kJobStart, C(0xEFFFCFFC), 0, 8, u"指定されたUVファイルが見つかりません。\n(%s)"},
      {"transport family", true, kCardFeed, C(0xFE000000), 1, 1, u"ポートドライバがエラーを検出しました"},
      {"a monitor code in no row", false, kJobStart, C(0xEFFFFF00), 1, 8, kOtherErrorMessage},
  };
  for (const auto& c : cases) {
    // QuestionCode is applied before the lookup, so each case's code is the value before that
    // mapping.
    const ErrorLookup found =
        LookupError(c.usb ? UsbErrorTables() : TcpIpErrorTables(), c.phase, QuestionCode(c.code));
    EXPECT_EQ(found.dialogKind, c.kind) << c.what;
    EXPECT_EQ(found.portStatus, c.status) << c.what;
    // Both sides are narrowed so that a mismatch prints as readable text.
    EXPECT_EQ(text::Narrow(found.message), text::Narrow(c.message)) << c.what;
  }
}

TEST(ErrorTables, SenseD305IsReportedByTheKeyRowOfTableD) {
  // This overload takes no table set and no QuestionCode; the row it reports has code 0xFEFE0000,
  // not the code looked up, so the match comes from the row's key under its table's mask rather
  // than from equality.
  const ErrorLookup found = LookupError(JobPhase::kPrinting, C(0xFEFD2CFB));
  ASSERT_NE(found.row, nullptr);
  EXPECT_EQ(static_cast<std::uint32_t>(found.row->code), 0xFEFE0000u);
}

TEST(QuestionRecord, LinesFieldsAndCodec) {
  PortRecord port;
  port.printerName = u"ZK-710 Office";
  port.printerAddress = 0x7F000001;
  const optui::OptUiRequest request = BuildQuestion(port, C(0xFEFD2F00), u"プリンタドアが開いています", 2);
  EXPECT_EQ(request.printerLine, u"Printer : ZK-710 Office");
  // The door-open code 0xFEFD2F00 is negative; its magnitude, 0x100000000 − 0xFEFD2F00 =
  // 0x0102D100, is what the status line shows.
  EXPECT_EQ(request.statusLine, u"Status  : 0x0102D100");
  EXPECT_EQ(request.ipv4, 0x7F000001u);
  EXPECT_EQ(request.usbHostAdapter, -1);
  EXPECT_EQ(request.usbTarget, -1);
  // A positive code such as 2 produces no status line.
  EXPECT_TRUE(BuildQuestion(port, 2, u"", 1).statusLine.empty());
  // Bit 31 of the magnitude is cleared.
  EXPECT_EQ(BuildQuestion(port, C(0x80000000), u"", 1).statusLine, u"Status  : 0x00000000");

  const optui::RequestBytes bytes = optui::EncodeRequest(request);
  // The record has a fixed size: its text fields start at 20, 532 and 1044, 512 bytes (256 UTF-16
  // units) apart, and 1044 + 512 = 1556 ends the record.
  static_assert(sizeof(bytes) == 1556);
  // Byte 0 carries the command value 1.
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[16], 2);
  EXPECT_EQ(bytes[20], 'P');
  EXPECT_EQ(bytes[532], 'S');
  // Message units are stored little-endian, low byte first.
  EXPECT_EQ(bytes[1044] | (bytes[1045] << 8), u'プ');
  const auto back = optui::DecodeRequest(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->statusLine, request.statusLine);
  EXPECT_EQ(back->message, request.message);
  // A record one byte short of 1556 is refused.
  EXPECT_FALSE(optui::DecodeRequest(std::span(bytes).first(1555)));

  // A text longer than its field keeps its terminator.
  optui::OptUiRequest longText = request;
  longText.message = std::u16string(300, u'x');
  const auto longBytes = optui::EncodeRequest(longText);
  // Unit 255 of the message field holds the terminator, so the 300 units are cut to 255 on the way
  // out.
  EXPECT_EQ(longBytes[1044 + 2 * 255], 0);
  EXPECT_EQ(optui::DecodeRequest(longBytes)->message.size(), 255u);

  // The three bytes behind the command are reserved: the monitor tells
  // nothing there (the listener learns the asker from the manager service).
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 0);

  // A reply with answer -1 survives the round trip; a seven-byte prefix of the reply is refused.
  const auto reply = optui::EncodeReply({1, -1});
  EXPECT_EQ(optui::DecodeReply(reply)->answer, -1);
  EXPECT_FALSE(optui::DecodeReply(std::span(reply).first(7)));
}

}  // namespace
}  // namespace zk::portmon
