// The git index: the expanded paths never pass the limit.
#include "FuzzSupport.h"
#include "Wrenbase/Rules/GitIndex.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t limit = 1 << 20;
    auto paths = Wrenbase::GitIndex::trackedPaths(FuzzSupport::view(data, size), limit);
    if (paths) {
        std::size_t total = 0;
        for (const auto& path : *paths) {
            // Each path counts one byte beyond its length, so empty paths use up the limit too: 1
            // << 20 of them reach it exactly.
            total += path.size() + 1;
        }
        if (total > limit) {
            std::abort();
        }
    }
    return 0;
}
