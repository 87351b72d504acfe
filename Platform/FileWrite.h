#pragma once

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace Platform {

// Writes all of `bytes` to an open file, resuming after interruptions and short writes. False when a write
// fails; errno then tells why (EIO when the system accepted nothing without saying why).
bool writeAll(int fd, std::string_view bytes);

// Replaces `file` by `bytes`: a temporary file in the same folder with permissions `mode`, flushed to disk,
// renamed over it. A symbolic link at `file` is replaced, never written through. False when any step fails;
// errno then tells why, and no temporary file is left behind.
bool replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode);

} // namespace Platform
