#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace WrenbaseDirect {

// The pieces of the text between separators, empty pieces left out.
std::vector<std::string> splitDropping(std::string_view text, char separator);

} // namespace WrenbaseDirect
