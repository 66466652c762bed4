// The main window's controls, timers, icon and menu items.
#pragma once

#include <array>
#include <string_view>

#include "platform/windows/messages.h"

namespace zk::statmon::form {

inline constexpr int kTabs = 1000;        // SSTab1
inline constexpr int kMinimise = 1001;    // Cmdm "最小化"
inline constexpr int kStateLabel = 1100;  // tab 0: Label0_1
inline constexpr int kStatusPrinters = 1101;  // tab 0: Combo0
inline constexpr int kSelectPrinters = 1600;  // tab 6: Combo7_1

inline constexpr UINT_PTR kPollTimer = 1;  // Timer1
inline constexpr UINT_PTR kWaitTimer = 2;  // Timer2
inline constexpr UINT_PTR kPictureTimer = 3;  // the wait for the state picture
inline constexpr UINT kPollIntervalMs = 200;
inline constexpr UINT kWaitMs = 1000;

inline constexpr UINT kIconId = 0;
inline constexpr UINT kIconCallback = WM_MOUSEMOVE;

inline constexpr UINT_PTR kMenuOpen = 1;     // MenuItem(0)
inline constexpr UINT_PTR kMenuVersion = 3;  // MenuItem(2)

// The tab control's box in the main window, in dialog units, and where the
// tabs' pages begin, under its strip.
inline constexpr int kTabsX = 4;
inline constexpr int kTabsY = 4;
inline constexpr int kTabsWidth = 364;
inline constexpr int kTabsHeight = 218;
inline constexpr int kPageTop = 20;

inline constexpr int kStatusTab = 0;
inline constexpr int kPrinterSettingsTab = 1;
inline constexpr int kRetransferTab = 2;
inline constexpr int kCurlTab = 3;
inline constexpr int kMediaTab = 4;
inline constexpr int kPropertiesTab = 5;
inline constexpr int kSelectTab = 6;
inline constexpr int kOtherTab = 7;
inline constexpr std::array<std::u16string_view, 8> kTabCaptions{
    u"状態表示", u"プリンタ設定", u"再転写設定", u"反り矯正設定", u"メディア設定", u"プロパティ", u"プリンタ選択", u"その他"};

inline constexpr std::u16string_view kMenuOpenText = u"開く(&O)";
inline constexpr std::u16string_view kMenuVersionText = u"バージョン情報(&A)";
inline constexpr std::u16string_view kCloseQuestion = u"プログラムを終了します。";
inline constexpr std::u16string_view kSearchQuestion = u"接続しているプリンタを検索します。";
inline constexpr std::u16string_view kNoPrinterConnected = u"プリンタが接続されていません。";
// The questions before a settings tab's "設定" and "表示".
inline constexpr std::u16string_view kChangeQuestion = u"プリンタの設定を変更します。";
inline constexpr std::u16string_view kShowQuestion = u"プリンタの設定を表示します。";
inline constexpr std::u16string_view kCounterResetQuestion = u"発行枚数を初期化します。";
inline constexpr std::u16string_view kCounterResetFailed = u"発行枚数を初期化できませんでした。";

}  // namespace zk::statmon::form
