#pragma once

#include <string>
#include <vector>

namespace Platform {

// Joins items into one conjunction list of standard width in a locale's manner: "Documents and Photos",
// "Documents, Movies and Photos" (and "Documents, Movies, and Photos" in United States English).
struct ListFormatter {
    std::string localeIdentifier = "en_US"; // language and region, e.g. "de_DE"
    std::string conjunction = "and";        // the locale's word joining the last two items

    // The joined items; empty for no items, the item itself for one.
    std::string string(const std::vector<std::string>& items) const;
};

} // namespace Platform
