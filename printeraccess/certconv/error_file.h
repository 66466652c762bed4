// What a failed run's error file says.
#pragma once

#include "printeraccess/certconv/work_folder.h"

#include <cstdint>

namespace zk::certconv {

// The first line the program writes for a PKCS#12 file whose password is
// wrong, without its line end.
inline constexpr char kWrongPasswordLine[] = "Mac verify error: invalid password?";

// The result of a run that exited with a non-zero code: kWrongPassword when
// the error file's first line is kWrongPasswordLine with its line end,
// kConversionFailed for any other text and for none at all,
// kArgumentOrFileError when the file cannot be opened or closed.
std::int32_t EvaluateErrorFile(const WorkFolder& folder);

}  // namespace zk::certconv
