#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace WrenbaseDirect {

// What the container tool's data takes on disk, by part.
struct DockerUsage {
    enum class Part {
        buildCache,
        images,
        containers,
        volumes,
    };

    struct Line {
        std::int64_t size = 0;        // bytes the part takes
        std::int64_t reclaimable = 0; // bytes pruning would free; never more than size

        bool operator==(const Line&) const = default;
    };

    std::map<Part, Line> lines; // a part the tool did not report is absent

    // The part's reclaimable bytes; 0 when the part is absent.
    std::int64_t reclaimable(Part part) const;

    bool operator==(const DockerUsage&) const = default;
};

inline constexpr std::array<DockerUsage::Part, 4> allDockerUsageParts = {
    DockerUsage::Part::buildCache,
    DockerUsage::Part::images,
    DockerUsage::Part::containers,
    DockerUsage::Part::volumes,
};

std::string_view toRaw(DockerUsage::Part part);
std::optional<DockerUsage::Part> dockerUsagePartFromRaw(std::string_view raw);
// Every part but the volumes can be pruned.
bool canPrune(DockerUsage::Part part);

} // namespace WrenbaseDirect

template <> struct std::hash<WrenbaseDirect::DockerUsage::Part> {
    std::size_t operator()(WrenbaseDirect::DockerUsage::Part part) const noexcept {
        return std::hash<std::string_view>{}(WrenbaseDirect::toRaw(part));
    }
};
