// The install engine's status lines and questions, by string id (the
// protocol's own, 313, 314 and 316, are with the pages' texts).
#pragma once

#include "setup/wizard/wizard_texts.h"

namespace zk::setup::text {

// Keys of the EngineStrings tables; each id here needs an entry in both the Japanese and the
// English table.
inline constexpr int kPreparing = 304;
inline constexpr int kInstallingDriver = 305;
inline constexpr int kInstallingPrinter = 307;
inline constexpr int kInstallingMonitor = 308;
inline constexpr int kAddingPort = 309;
inline constexpr int kInstallingDeviceDriver = 310;
inline constexpr int kInstallingService = 311;
inline constexpr int kConnectPrinter = 312;
// A question; 320 and 321 are the two answers offered with it.
inline constexpr int kMonitorNeedsRestart = 317;
inline constexpr int kOlderMonitor = 318;
inline constexpr int kContinueAndUpdateAtRestart = 320;
inline constexpr int kAbortInstall = 321;
// Failure texts 330 to 337, each ending with the instruction to click Cancel.
inline constexpr int kDriverFailed = 330;
inline constexpr int kMonitorFailed = 332;
inline constexpr int kPortFailed = 333;
inline constexpr int kDeviceDriverFailed = 334;
inline constexpr int kServiceFailed = 335;
inline constexpr int kMetadataFailed = 337;
inline constexpr int kInstallingMetadata = 338;
// These three lie outside the 304 to 338 run of the other engine ids.
inline constexpr int kRestartingSpooler = 428;
inline constexpr int kRestartNow = 429;
inline constexpr int kReplaceServiceAtRestart = 432;

}  // namespace zk::setup::text
