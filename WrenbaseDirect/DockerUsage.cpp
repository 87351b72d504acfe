/*
 * Looks up reclaimable bytes and converts parts to names and back. The names live only in toRaw:
 * the reverse lookup and the header's hash both call it, so a renamed part changes in both.
 */
#include "WrenbaseDirect/DockerUsage.h"

namespace WrenbaseDirect {

std::int64_t DockerUsage::reclaimable(Part part) const {
    auto found = lines.find(part);
    return found == lines.end() ? 0 : found->second.reclaimable;
}

std::string_view toRaw(DockerUsage::Part part) {
    switch (part) {
    case DockerUsage::Part::buildCache:
        return "buildCache";
    case DockerUsage::Part::images:
        return "images";
    case DockerUsage::Part::containers:
        return "containers";
    case DockerUsage::Part::volumes:
        return "volumes";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::optional<DockerUsage::Part> dockerUsagePartFromRaw(std::string_view raw) {
    for (DockerUsage::Part part : allDockerUsageParts) {
        if (toRaw(part) == raw) {
            return part;
        }
    }
    return std::nullopt;
}

bool canPrune(DockerUsage::Part part) {
    return part != DockerUsage::Part::volumes;
}

} // namespace WrenbaseDirect
