// The uninstall engine's status lines and questions, by string id (the
// spooler restart, 428, and the restart question, 429, are the install
// engine's).
#pragma once

#include "setup/wizard/engine_text_ids.h"

namespace zk::setup::text {

inline constexpr int kUninstallPreparing = 403;
inline constexpr int kRemovingDeviceDriver = 404;
inline constexpr int kRemovingMonitor = 405;
inline constexpr int kMonitorUsedByOthers = 406;
inline constexpr int kRemovingDriver = 407;
inline constexpr int kUninstallDone = 408;
inline constexpr int kUninstallCancelled = 409;
inline constexpr int kRemovingService = 410;
inline constexpr int kDriverInUse = 411;
inline constexpr int kMonitorNotRemoved = 413;
inline constexpr int kRestartAndContinue = 415;
inline constexpr int kContinueWithoutRestart = 416;
inline constexpr int kForceMonitorRemoval = 417;
inline constexpr int kKeepMonitor = 418;
inline constexpr int kMetadataRemovalFailed = 433;
inline constexpr int kRemovingMetadata = 434;

}  // namespace zk::setup::text
