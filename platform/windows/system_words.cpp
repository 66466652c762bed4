/*
 * Holds one fixed table of the platform's words for each of three languages and picks one by
 * language. Words asks for the user's language on every call, so a change of language shows at the
 * next lookup. The tables are constexpr objects at namespace scope and their views point at string
 * literals, so the references handed out stay valid for the whole run.
 */
#include "platform/windows/system_words.h"

namespace zk::windows {
namespace {

// The English table, which SystemWordsOf also returns for any language it has no case for. The
// designated initialisers must follow the member order of SystemWords, or the table does not
// compile.
constexpr SystemWords kEnglish{
    .ok = u"OK",
    .cancel = u"Cancel",
    .yes = u"Yes",
    .no = u"No",
    .abort = u"Abort",
    .retry = u"Retry",
    .ignore = u"Ignore",
    .error = u"Error",
    .boxFont = u"Arial",
    .back = u"< &Back",
    .next = u"&Next >",
    .finish = u"Finish",
    .apply = u"&Apply",
    .close = u"Close",
    .properties = u"Properties",
    .propertiesSuffix = u" Properties",
    .openTitle = u"Open",
    .saveTitle = u"Save As",
    .openButton = u"Open",
    .saveButton = u"Save",
    .fileName = u"File name:",
    .fileNotFound = u"\nFile not found.\nCheck the file name and try again.",
    .fileExists = u" already exists.\nDo you want to replace it?",
    .lookIn = u"Look in:",
    .saveIn = u"Save in:",
    .colourTitle = u"Color",
    .basicColours = u"&Basic colors:",
    .customColours = u"&Custom colors:",
    .defineCustomColours = u"&Define Custom Colors >>",
    .red = u"&Red:",
    .green = u"&Green:",
    .blue = u"Bl&ue:",
    .addCustomColour = u"&Add to Custom Colors",
    .browseFolderTitle = u"Browse For Folder",
    .folder = u"Folder:",
};

// Where a label has no Latin letter to mark, the access key goes in parentheses after the text, as
// in "(&A)". ok keeps the English word. propertiesSuffix has no leading space here, so it joins
// straight onto the program's caption.
constexpr SystemWords kJapanese{
    .ok = u"OK",
    .cancel = u"キャンセル",
    .yes = u"はい",
    .no = u"いいえ",
    .abort = u"中止(&A)",
    .retry = u"再試行(&R)",
    .ignore = u"無視(&I)",
    .error = u"エラー",
    .boxFont = u"MS UI Gothic",
    .back = u"< 戻る(&B)",
    .next = u"次へ(&N) >",
    .finish = u"完了",
    .apply = u"適用(&A)",
    .close = u"閉じる",
    .properties = u"プロパティ",
    .propertiesSuffix = u"のプロパティ",
    .openTitle = u"開く",
    .saveTitle = u"名前を付けて保存",
    .openButton = u"開く(&O)",
    .saveButton = u"保存(&S)",
    .fileName = u"ファイル名(&N):",
    .fileNotFound = u"\nファイルが見つかりません。\nファイル名を確認して再実行してください。",
    .fileExists = u" は既に存在します。\n上書きしますか?",
    .lookIn = u"ファイルの場所(&I):",
    .saveIn = u"保存する場所(&I):",
    .colourTitle = u"色の設定",
    .basicColours = u"基本色(&B):",
    .customColours = u"作成した色(&C):",
    .defineCustomColours = u"色の作成(&D) >>",
    .red = u"赤(&R):",
    .green = u"緑(&G):",
    .blue = u"青(&U):",
    .addCustomColour = u"色の追加(&A)",
    .browseFolderTitle = u"フォルダーの参照",
    .folder = u"フォルダー:",
};

// The Chinese table uses the same layout. As in English, propertiesSuffix starts with a space. In
// all three tables fileNotFound starts with a line break, so the message sits below the typed name
// it follows.
constexpr SystemWords kChinese{
    .ok = u"确定",
    .cancel = u"取消",
    .yes = u"是",
    .no = u"否",
    .abort = u"中止(&A)",
    .retry = u"重试(&R)",
    .ignore = u"忽略(&I)",
    .error = u"错误",
    .boxFont = u"SimSun",
    .back = u"< 上一步(&B)",
    .next = u"下一步(&N) >",
    .finish = u"完成",
    .apply = u"应用(&A)",
    .close = u"关闭",
    .properties = u"属性",
    .propertiesSuffix = u" 属性",
    .openTitle = u"打开",
    .saveTitle = u"另存为",
    .openButton = u"打开(&O)",
    .saveButton = u"保存(&S)",
    .fileName = u"文件名(&N):",
    .fileNotFound = u"\n找不到文件。\n请检查文件名是否正确，然后重试。",
    .fileExists = u" 已存在。\n要替换它吗?",
    .lookIn = u"查找范围(&I):",
    .saveIn = u"保存在(&I):",
    .colourTitle = u"颜色",
    .basicColours = u"基本颜色(&B):",
    .customColours = u"自定义颜色(&C):",
    .defineCustomColours = u"规定自定义颜色(&D) >>",
    .red = u"红(&R):",
    .green = u"绿(&G):",
    .blue = u"蓝(&U):",
    .addCustomColour = u"添加到自定义颜色(&A)",
    .browseFolderTitle = u"浏览文件夹",
    .folder = u"文件夹:",
};

}  // namespace

// kEnglish breaks out of the switch instead of returning. Any value outside the three cases, such
// as an integer cast to Language, falls through to the same English return.
const SystemWords& SystemWordsOf(system::Language language) {
  switch (language) {
    case system::Language::kJapanese: return kJapanese;
    case system::Language::kChinese: return kChinese;
    case system::Language::kEnglish: break;
  }
  return kEnglish;
}

// Nothing is cached. The reference stays valid, but a later call can return a different table if
// the user's language has changed.
const SystemWords& Words() { return SystemWordsOf(system::UserLanguage()); }

}  // namespace zk::windows
