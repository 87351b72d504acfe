#include "Platform/SwapUsage.h"

#include "Platform/FileRead.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace Platform {

namespace {

// The kB figure of the line that starts with `key` ("SwapTotal:"), in bytes.
std::optional<std::uint64_t> figure(std::string_view text, std::string_view key) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with(key)) {
            continue;
        }
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        std::uint64_t kilobytes = 0;
        auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), kilobytes);
        if (error != std::errc() || rest == line.data() || kilobytes > UINT64_MAX / 1024) {
            return std::nullopt;
        }
        return kilobytes * 1024;
    }
    return std::nullopt;
}

} // namespace

std::optional<SwapUsage> readSwapUsage(const std::filesystem::path& meminfo) {
    // A FIFO or device is never read; /proc files report size 0, so the limit is the only bound.
    auto text = readRegularFile(meminfo, 1024 * 1024);
    if (!text) {
        return std::nullopt;
    }
    auto total = figure(*text, "SwapTotal:");
    auto free = figure(*text, "SwapFree:");
    if (!total || !free) {
        return std::nullopt;
    }
    std::uint64_t available = std::min(*free, *total);
    return SwapUsage{*total, available, *total - available};
}

} // namespace Platform
