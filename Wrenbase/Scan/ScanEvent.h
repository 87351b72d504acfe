#pragma once

#include "Wrenbase/Scan/Category.h"
#include "Wrenbase/Scan/ScanSnapshot.h"

#include <cstdint>
#include <string>
#include <variant>

namespace Wrenbase {

// One event of a whole-disk scan.
struct ScanEvent {
    // The folder being walked now and the bytes counted so far in the current pass.
    struct Progress {
        std::string path;
        std::int64_t scannedBytes = 0;
    };
    // The final size of one category.
    struct CategorySize {
        Category category = Category::apps;
        std::int64_t bytes = 0;
    };
    // The end of a successful scan; always its last event.
    struct Finished {
        ScanSnapshot snapshot;
    };

    std::variant<Progress, CategorySize, Finished> value;
};

} // namespace Wrenbase
