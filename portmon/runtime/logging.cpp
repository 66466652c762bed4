// Logging hooks kept for callers; the library writes no log.
#include "portmon/runtime/rtou.h"

void CouOutputLog(const WCHAR*, ...) {}
void CouOutputLogError(const WCHAR*, ...) {}
void CouOutputWinLog(const WCHAR*, ...) {}
void CouAssert(std::int64_t, const WCHAR*, const WCHAR*, int) {}
