#include "Platform/ListFormatter.h"

#include <string_view>

namespace Platform {

namespace {

// American English (and English without a region) sets a comma before the conjunction of three or more
// items; other English regions and other languages do not.
bool usesSerialComma(std::string_view identifier) {
    std::string_view name = identifier.substr(0, identifier.find_first_of(".@"));
    return name == "en" || name == "en_US" || name == "en-US" || name == "en_US_POSIX";
}

} // namespace

std::string ListFormatter::string(const std::vector<std::string>& items) const {
    if (items.empty()) {
        return {};
    }
    if (items.size() == 1) {
        return items.front();
    }
    std::string out;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += items[i];
    }
    if (items.size() > 2 && usesSerialComma(localeIdentifier)) {
        out += ',';
    }
    out += ' ';
    out += conjunction;
    out += ' ';
    out += items.back();
    return out;
}

} // namespace Platform
