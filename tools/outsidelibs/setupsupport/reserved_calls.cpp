// The ordinals the wizard binds but no page reaches: each answers 0 with
// ERROR_CALL_NOT_IMPLEMENTED.
#include "platform/loader/ordinal_export.h"
#include "platform/win32/errors.h"
#include "tools/outsidelibs/setupsupport/support_status.h"

#include <cstdint>

namespace {

// Shared body of every reserved ordinal: the call goes through Enter like the live calls do, then
// fails.
std::int32_t NotImplemented(int ordinal) {
  // A non-zero result from Enter returns 0 at once, as in the other call files.
  if (zk::setupsupport::Enter(ordinal)) return 0;
  // Otherwise the call fails with ERROR_CALL_NOT_IMPLEMENTED, reported through Fail like every
  // other error.
  return zk::setupsupport::Fail(ERROR_CALL_NOT_IMPLEMENTED);
}

}  // namespace

extern "C" {
// The four pointer-sized parameters are unnamed and unused; each function only hands its own
// number to NotImplemented.
std::int32_t Reserved5(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(5); }
// A build for the binding's tests leaves one ordinal out.
#ifndef ZK_SETUPSUPPORT_WITHOUT_ORDINAL_5
ZK_ORDINAL_EXPORT(5, Reserved5);
#endif
// The number passed to NotImplemented must match the ordinal exported below it, because that is
// the number Enter receives.
std::int32_t Reserved14(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(14); }
ZK_ORDINAL_EXPORT(14, Reserved14);
std::int32_t Reserved25(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(25); }
ZK_ORDINAL_EXPORT(25, Reserved25);
std::int32_t Reserved26(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(26); }
ZK_ORDINAL_EXPORT(26, Reserved26);
std::int32_t Reserved27(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(27); }
ZK_ORDINAL_EXPORT(27, Reserved27);
std::int32_t Reserved32(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(32); }
ZK_ORDINAL_EXPORT(32, Reserved32);
std::int32_t Reserved34(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(34); }
ZK_ORDINAL_EXPORT(34, Reserved34);
std::int32_t Reserved51(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(51); }
ZK_ORDINAL_EXPORT(51, Reserved51);
std::int32_t Reserved54(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(54); }
ZK_ORDINAL_EXPORT(54, Reserved54);
std::int32_t Reserved61(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(61); }
ZK_ORDINAL_EXPORT(61, Reserved61);
std::int32_t Reserved62(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(62); }
ZK_ORDINAL_EXPORT(62, Reserved62);
std::int32_t Reserved63(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(63); }
ZK_ORDINAL_EXPORT(63, Reserved63);
std::int32_t Reserved64(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(64); }
ZK_ORDINAL_EXPORT(64, Reserved64);
std::int32_t Reserved68(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(68); }
ZK_ORDINAL_EXPORT(68, Reserved68);
std::int32_t Reserved74(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(74); }
ZK_ORDINAL_EXPORT(74, Reserved74);
std::int32_t Reserved75(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(75); }
ZK_ORDINAL_EXPORT(75, Reserved75);
std::int32_t Reserved76(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(76); }
ZK_ORDINAL_EXPORT(76, Reserved76);
std::int32_t Reserved82(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(82); }
ZK_ORDINAL_EXPORT(82, Reserved82);
// Ordinals above 100 follow the same pattern: one function and one export each.
std::int32_t Reserved101(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(101); }
ZK_ORDINAL_EXPORT(101, Reserved101);
std::int32_t Reserved102(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) { return NotImplemented(102); }
ZK_ORDINAL_EXPORT(102, Reserved102);
}  // extern "C"
