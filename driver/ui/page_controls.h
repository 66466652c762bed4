// Template and control ids of the document sheet's Setup, Print, Encode and
// Version pages, as their templates and procedures share them.
#pragma once

namespace zk::ui {

inline constexpr int kSetupPage = 102;
inline constexpr int kPrintPage = 103;
inline constexpr int kEncodePage = 104;
inline constexpr int kLaminatePage = 105;
inline constexpr int kVersionPage = 107;

inline constexpr int kPortraitIcon = 111;
inline constexpr int kLandscapeIcon = 112;
// The Version page's picture of the printer.
inline constexpr int kVersionBitmap = 204;

namespace setup {
inline constexpr int kOrientationIcon = 3114;
inline constexpr int kPortrait = 3115;
inline constexpr int kLandscape = 3116;
inline constexpr int kCopiesLabel = 3117;
inline constexpr int kCopiesRange = 3118;
inline constexpr int kCopies = 3119;
inline constexpr int kCopiesSpin = 3120;
inline constexpr int kTurnAfterLoading = 3122;
inline constexpr int kReverseBeforeEject = 3123;
inline constexpr int kLoad = 3124;
inline constexpr int kSave = 3125;
}  // namespace setup

namespace print {
inline constexpr int kPrint = 3201;
inline constexpr int kBothSides = 3202;
inline constexpr int kBackFirst = 3203;
inline constexpr int kAreaEnabled = 3228;
inline constexpr int kAreaSettings = 3229;
inline constexpr int kColorEnabled = 3230;
inline constexpr int kColorSettings = 3231;
inline constexpr int kLutEnabled = 3232;
inline constexpr int kLutSettings = 3233;
inline constexpr int kDither = 3235;
inline constexpr int kUvInk = 3237;
inline constexpr int kPrinterSettingsEnabled = 3238;
inline constexpr int kPrinterSettings = 3239;

// The controls of one side.
struct SideControls {
  int group;        // "Front side" / "Back side"
  int modeLabel;
  int mode;         // print-mode combo box
  int rotate;
  int resinKGroup;  // "Using of Resin K ink"
  int resinKLabel;
  int extraction;
  int pageSplit;
  int onlyText;
  int all;
  int withYmc;
  int securityErase;
};
inline constexpr SideControls kFront{3204, 3205, 3206, 3215, 3207, 3208, 3209, 3210, 3211, 3212, 3213, 3214};
inline constexpr SideControls kBack{3216, 3217, 3218, 3227, 3219, 3220, 3221, 3222, 3223, 3224, 3225, 3226};
}  // namespace print

namespace encode {
inline constexpr int kNonContactIc = 3402;
inline constexpr int kContactIc = 3403;
inline constexpr int kTurnAfterIc = 3404;
inline constexpr int kMagnetic = 3406;
inline constexpr int kTurnAfterMagnetic = 3407;
inline constexpr int kCoercivityLabel = 3410;
inline constexpr int kCoercivity = 3411;
inline constexpr int kInlineLabel = 3415;
inline constexpr int kInline = 3416;
}  // namespace encode

namespace version {
inline constexpr int kPicture = 3301;
inline constexpr int kProduct = 3302;
inline constexpr int kVersion = 3303;
inline constexpr int kNotice = 3304;
}  // namespace version

}  // namespace zk::ui
