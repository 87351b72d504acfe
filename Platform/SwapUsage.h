#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace Platform {

// The swap-usage record the system keeps ("vm.swapusage"): bytes of swap in all, still free and in use.
struct SwapUsage {
    std::uint64_t total = 0;
    std::uint64_t available = 0;
    std::uint64_t used = 0;

    bool operator==(const SwapUsage&) const = default;
};

// Read here from the kernel's memory summary (its "SwapTotal" and "SwapFree" lines, in kB). Absent when the
// file cannot be read or lacks either line, as the system query fails.
std::optional<SwapUsage> readSwapUsage(const std::filesystem::path& meminfo = "/proc/meminfo");

} // namespace Platform
