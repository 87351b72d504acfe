#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace WrenbaseDirect {

// The text without the white space (tab and every space separator, such as the no-break space) at either end.
std::string trimmingWhitespace(std::string_view text);
// The text without white space and line breaks at either end.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// The UTF-8 text split at line feeds, each piece trimmed of white space, empty pieces left out.
std::vector<std::string> trimmedLines(std::string_view text);

} // namespace WrenbaseDirect
