// The controls of the dialog host (dialog_host.cpp), shared with its tests.
#pragma once

namespace zk::test::host {

inline constexpr const char16_t* kSheetCaption = u"Host";
inline constexpr int kField = 101, kCheck = 102, kCombo = 103, kList = 104, kView = 105, kTrackbar = 106,
                     kSpinBuddy = 107, kSpin = 108, kScroll = 109, kLabel = 110;

}  // namespace zk::test::host
