#pragma once

#include <string_view>

namespace Platform {

// Writes all of `bytes` to an open file, resuming after interruptions and short writes. False when a write
// fails; errno then tells why (EIO when the system accepted nothing without saying why).
bool writeAll(int fd, std::string_view bytes);

} // namespace Platform
