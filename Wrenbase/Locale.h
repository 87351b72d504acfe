#pragma once

#include <string>

namespace Wrenbase {

// The few facts of a locale that the core's texts depend on. Callers pass it explicitly so that results do
// not hang on the process-wide C locale.
struct Locale {
    std::string identifier = "en_US"; // language and region, e.g. "de_DE"
    std::string decimalSeparator = ".";
    int firstWeekday = 1; // 1 = Sunday … 7 = Saturday

    // The user's locale from the environment (LC_ALL, LC_NUMERIC, LANG); English (United States) facts where
    // the system has no data for it.
    static Locale current();

    bool operator==(const Locale&) const = default;
};

} // namespace Wrenbase
