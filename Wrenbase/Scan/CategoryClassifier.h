#pragma once

#include "Wrenbase/Scan/Category.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Wrenbase {

// A folder that roots one category: everything at or below it belongs to `category`.
struct CategoryRoot {
    std::filesystem::path url;
    Category category;

    CategoryRoot(std::filesystem::path url, Category category) : url(std::move(url)), category(category) {}

    bool operator==(const CategoryRoot&) const = default;
};

// The fixed table of root folders behind the measured categories. Classification is text matching on
// standardised, unfolded path components; it never touches the file system. Immutable after construction.
struct CategoryClassifier {
    std::filesystem::path home;                           // what the "~/" rows are resolved against
    std::vector<CategoryRoot> roots;                      // the built-in roots, in table order
    std::vector<std::vector<std::string>> rootComponents; // components of each root's standardised path

    explicit CategoryClassifier(std::filesystem::path home);

    // The category of the longest root that holds `url` (the earlier root on equal lengths), or absent.
    std::optional<Category> classify(const std::filesystem::path& url) const;

    // What the volume's used space leaves for system data once every other category is taken off, never
    // below 0. A systemData entry in `categories` is ignored. The space the file system holds back
    // (`reservedBytes`, Linux) is not used space.
    static std::int64_t systemDataBytes(std::int64_t totalBytes, std::int64_t availableBytes,
                                        const std::map<Category, std::int64_t>& categories,
                                        std::int64_t reservedBytes = 0);
};

} // namespace Wrenbase
