// The renderer's lines: broken by the glyphs' own advances, at a space when
// the line has one, and at every line end ("\r\n", "\r" or "\n").
#include "platform/text/utf.h"
#include "platform/windows/render/canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct WrapCase {
  std::u16string text;
  std::u16string widthOf;  // the box is exactly as wide as this text
  std::vector<std::u16string> lines;
};

TEST(TextWrapTest, LinesBreakOnRealAdvancesSpacesAndNewlines) {
  const WrapCase cases[] = {
      {u"iiiiiiiiiiiiiiiiiiii", u"iiiiiiiiiiiiiiiiiiii", {u"iiiiiiiiiiiiiiiiiiii"}},
      {u"WWWWWW", u"WWW", {u"WWW", u"WWW"}},
      {u"ab cd", u"ab c", {u"ab", u"cd"}},
      {u"ab\ncd", u"abcdefgh", {u"ab", u"cd"}},
      {u"ab\r\n\ncd", u"abcdefgh", {u"ab", u"", u"cd"}},
      {u"ab\rcd", u"abcdefgh", {u"ab", u"cd"}},
      {u"ab\r\rcd\r\n", u"abcdefgh", {u"ab", u"", u"cd", u""}},
      {u"通信エラー\r詳細：タイムアウト", u"通信エラー詳細：タイムアウト", {u"通信エラー", u"詳細：タイムアウト"}},
      {u"プリンタドアが開いています", u"プリンタドア", {u"プリンタドア", u"が開いていま", u"す"}},
      {u"指定されたLUTファイルが見つかりません。\n(%s)", u"指定されたLUTファイルが見つ",
       {u"指定されたLUTファイルが見つ", u"かりません。", u"(%s)"}},
  };
  // Japanese in a fixed-pitch face too, where every kana is as wide.
  for (const auto face : {u"Arial", u"MS Gothic"}) {
    zk::windows::Canvas canvas(4, 4, face, 9);
    ASSERT_TRUE(canvas.Ready());
    for (const WrapCase& c : cases) {
      SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
      EXPECT_EQ(canvas.Wrap(c.text, canvas.Width(c.widthOf)), c.lines);
    }
  }
}

// Japanese and Chinese lines: a closing mark never starts a line (the
// character before it goes down with it) and an opening bracket never ends
// one; ideographs and kana break anywhere else, Latin words only at spaces.
TEST(TextWrapTest, ClosingMarksStayOffALinesStartAndOpeningBracketsOffItsEnd) {
  const WrapCase cases[] = {
      {u"設定を保存しました。", u"設定を保存しました", {u"設定を保存しまし", u"た。"}},
      {u"設定を保存しました。」", u"設定を保存しました", {u"設定を保存しまし", u"た。」"}},
      {u"ボタン「再試行」を押してください。", u"ボタン「",
       {u"ボタン", u"「再試", u"行」を押", u"してくだ", u"さい。"}},
      {u"データをチェックしています", u"データをチ", {u"データを", u"チェックし", u"ています"}},
      {u"プリンタードア", u"プリンタ", {u"プリン", u"タードア"}},
      {u"ファームウェアを更新しました｡新しい", u"ファームウェアを更新しました",
       {u"ファームウェアを更新しまし", u"た｡新しい"}},
      {u"无法连接打印机，请检查电缆。", u"无法连接打印机", {u"无法连接打印", u"机，请检查电", u"缆。"}},
      {u"请按“重试”按钮。", u"请按“", {u"请按", u"“重", u"试”按", u"钮。"}},
      // Marks only: no break keeps them, so they break where they must.
      {u"。。。。。。", u"。。。", {u"。。。", u"。。。"}},
      // Mixed: a line fills up to its last ideograph, not its last space,
      // and a Latin word stays whole.
      {u"Port: USB001 に接続できません", u"Port: USB001 に接続", {u"Port: USB001 に接続", u"できません"}},
      {u"LUTファイルを開けません。", u"LUTファイルを開けません", {u"LUTファイルを開けませ", u"ん。"}},
      {u"ファイルLUTが", u"ファイルL", {u"ファイル", u"LUTが"}},
      {u"エラー: Communication", u"エラー: Commun", {u"エラー:", u"Communication"}},
      {u"(エラー)", u"(エラー", {u"(エ", u"ラー)"}},
      // A word longer than the line breaks inside, still not before a mark.
      {u"Supercalifragilistic。", u"Supercalifragilistic", {u"Supercalifragilisti", u"c。"}},
  };
  for (const auto face : {u"Arial", u"MS Gothic"}) {
    zk::windows::Canvas canvas(4, 4, face, 9);
    ASSERT_TRUE(canvas.Ready());
    for (const WrapCase& c : cases) {
      SCOPED_TRACE(zk::text::Narrow(c.text));
      EXPECT_EQ(canvas.Wrap(c.text, canvas.Width(c.widthOf)), c.lines);
    }
  }
}

TEST(TextWrapTest, ABoxNarrowerThanAGlyphStillTakesEveryCharacter) {
  zk::windows::Canvas canvas(4, 4, u"Arial", 9);
  const std::vector<std::u16string> one{u"W", u"W", u"W"};
  EXPECT_EQ(canvas.Wrap(u"WWW", 1), one);
  EXPECT_EQ(canvas.Wrap(u"", 100), std::vector<std::u16string>{u""});
  EXPECT_GT(canvas.Width(u"WWWW"), canvas.Width(u"iiii"));
  EXPECT_GT(canvas.LineStep(), 0);
}

}  // namespace

namespace text_fit_test {

// The faces the suite's dialogs name, at their sizes: their letters average
// the width the dialog units are laid out for, as the system's do.
TEST(DialogFontTest, LettersAverageTheWidthOfTheDialogUnits) {
  const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const struct {
    const char16_t* face;
    int points;
  } cases[] = {{u"Arial", 9}, {u"Arial", 8}, {u"MS UI Gothic", 9}, {u"Tahoma", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face)) + " " +
                 std::to_string(c.points));
    zk::windows::Canvas canvas(4, 4, c.face, c.points);
    ASSERT_TRUE(canvas.Ready());
    const double mean = static_cast<double>(canvas.Width(letters)) / static_cast<double>(letters.size());
    EXPECT_NEAR(mean, zk::windows::kCharWidth, 0.1);
    // Bold is wider than regular, as in the system's faces.
    EXPECT_GT(canvas.Width(letters, true), canvas.Width(letters));
  }
}

// Labels laid out for the system's face fit their boxes on one line.
TEST(DialogFontTest, TightLabelsFitOnOneLine) {
  const struct {
    const char16_t* text;
    int dialogUnits;
  } cases[] = {{u"Port Name:", 40}, {u"Printer List:", 40}, {u"Number of copies:", 70}};
  zk::windows::Canvas canvas(4, 4, u"Arial", 9);
  ASSERT_TRUE(canvas.Ready());
  for (const auto& c : cases) {
    const int box = c.dialogUnits * zk::windows::kCharWidth / 4;
    EXPECT_EQ(canvas.Wrap(c.text, box).size(), 1u) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
}

}  // namespace text_fit_test
