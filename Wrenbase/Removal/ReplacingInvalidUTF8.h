#pragma once

#include <string>
#include <string_view>

namespace Wrenbase {

// The bytes as UTF-8 text with every invalid sequence (each maximal ill-formed subpart) replaced by U+FFFD.
std::string replacingInvalidUTF8(std::string_view bytes);

} // namespace Wrenbase
