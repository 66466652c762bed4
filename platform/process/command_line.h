// Command lines as Windows programs pass them: one text, split into
// arguments by the C runtime's rules (white space separates, double quotes
// group, backslashes escape a quote only before one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk::process {

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// A program path quoted for a command line or an image path.
std::u16string QuoteArgument(std::u16string_view argument);

}  // namespace zk::process
