// The monitor's reduced Windows version code, computed once and cached.
#pragma once

namespace zk::portmon {

inline constexpr int kVersionWindows2000 = 103;

// 207 below major 3 and from 6 on; -1 for 3 and 4 (not cached); 103 for
// 5.0; 104 for 5.1 and other 5.x; 201 (workstation) or 202 (server, domain
// controller) for 5.2, -1 for another product type (not cached).
int ReducedVersionCode();
// Forgets the cached code (a test changes its sysroot's version).
void ForgetVersionCode();

}  // namespace zk::portmon
