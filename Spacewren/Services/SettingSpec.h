#pragma once

#include "Platform/UserDefaults.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Spacewren {

class AppSettings;

// One setting as the user defaults keep it, described once in the manner of a configuration schema: its key,
// the type of its stored value, what it reads as when the key is missing or holds another type, the rule that
// brings a stored number into range, and the signal of `AppSettings` that tells of a change (none for a value
// kept by someone else). The rows are in SettingsTable.h; the store, the settings views and the tests read
// them. Reading applies the rule; a value is written as given.
struct SettingSpec {
    enum class Type {
        number, // a double; integers count, booleans as 0 or 1
        flag,   // a boolean; numbers count by being non-zero
        count,  // a 64-bit integer; a double's fraction is cut off
        text,
        texts, // a list of texts
        date,
        data,
    };
    // What a stored number becomes on reading.
    enum class Rule {
        any,     // kept as stored
        clamp,   // held within low … high
        nearest, // the nearest of the choices; a tie keeps the earlier one
        oneOf,   // kept when it is one of the choices, else the fallback
    };

    std::string_view key;
    Type type;
    // The fallback of a number, a flag (0 or 1) or a count.
    double fallback = 0;
    // The fallback of a text.
    std::string_view fallbackText = {};
    Rule rule = Rule::any;
    double low = 0;
    double high = 0;
    // In the order the settings views offer them.
    std::span<const double> choices = {};
    void (AppSettings::*changed)() = nullptr;

    // The stored value by this row's type and rule. A missing key, a value of another type or not-a-number
    // reads as the fallback (a number's fallback then goes through the rule too).
    double readNumber(const Platform::UserDefaults& defaults) const;
    bool readFlag(const Platform::UserDefaults& defaults) const;
    std::int64_t readCount(const Platform::UserDefaults& defaults) const;
    std::string readText(const Platform::UserDefaults& defaults) const;
    // Absent when missing, or when any element is not a text: the caller's default applies.
    std::optional<std::vector<std::string>> readTexts(const Platform::UserDefaults& defaults) const;
    std::optional<Platform::UserDefaults::Date> readDate(const Platform::UserDefaults& defaults) const;
    std::optional<Platform::UserDefaults::Data> readData(const Platform::UserDefaults& defaults) const;

    // `value` brought into range by the rule.
    double applyRule(double value) const;
};

} // namespace Spacewren
