// Placeholder of the device ordinals until the device database lands.
#include "platform/loader/ordinal_export.h"
#include "platform/win32/errors.h"
#include "tools/outsidelibs/setupsupport/support_status.h"
#include <cstdint>
extern "C" {
// Each export here takes no parameters, so any arguments a caller passes for the ordinal are never
// read. It answers at once through Fail with ERROR_CALL_NOT_IMPLEMENTED, and touches no file,
// device or registry entry.
std::int32_t StageDeviceDriver() { return zk::setupsupport::Fail(ERROR_CALL_NOT_IMPLEMENTED); }
ZK_ORDINAL_EXPORT(52, StageDeviceDriver);
std::int32_t InstallDeviceDriver() { return zk::setupsupport::Fail(ERROR_CALL_NOT_IMPLEMENTED); }
ZK_ORDINAL_EXPORT(53, InstallDeviceDriver);
std::int32_t IsMetadataSupported() { return zk::setupsupport::Fail(ERROR_CALL_NOT_IMPLEMENTED); }
ZK_ORDINAL_EXPORT(92, IsMetadataSupported);
std::int32_t IsMetadataInstalled() { return zk::setupsupport::Fail(ERROR_CALL_NOT_IMPLEMENTED); }
ZK_ORDINAL_EXPORT(93, IsMetadataInstalled);
std::int32_t InstallMetadata() { return zk::setupsupport::Fail(ERROR_CALL_NOT_IMPLEMENTED); }
ZK_ORDINAL_EXPORT(94, InstallMetadata);
std::int32_t RemoveMetadata() { return zk::setupsupport::Fail(ERROR_CALL_NOT_IMPLEMENTED); }
ZK_ORDINAL_EXPORT(95, RemoveMetadata);
// Ordinal 103 gives the same answer, so a caller that tests the result sees that error code from
// every device ordinal listed here.
std::int32_t RemoveDevices() { return zk::setupsupport::Fail(ERROR_CALL_NOT_IMPLEMENTED); }
ZK_ORDINAL_EXPORT(103, RemoveDevices);
}
