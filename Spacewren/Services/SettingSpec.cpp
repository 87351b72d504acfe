/*
 * Turns what the user defaults hold under a row's key into a value the application can use. The
 * three helpers look the key up, try the kinds of value one after another and give nothing when
 * none fits; the read methods then put the row's fallback in place. Only `readNumber` goes on
 * through `applyRule`. Lists, dates and data have no fallback here and come back absent, which
 * leaves the default to the caller. Nothing is kept between calls, so a read asks the defaults
 * anew.
 */
#include "Spacewren/Services/SettingSpec.h"

#include <algorithm>
#include <cmath>

namespace Spacewren {

using Platform::UserDefaults;
using Value = UserDefaults::Value;

namespace {

// Numbers of any kind count, booleans as 0 or 1. Not-a-number counts as missing: no rule could make a
// threshold of it.
std::optional<double> storedDouble(const UserDefaults& defaults, std::string_view key) {
    auto value = defaults.object(key);
    if (!value) {
        return std::nullopt;
    }
    if (const double* d = value->as<double>()) {
        return std::isnan(*d) ? std::nullopt : std::optional(*d);
    }
    if (const std::int64_t* n = value->as<std::int64_t>()) {
        return static_cast<double>(*n);
    }
    if (const bool* b = value->as<bool>()) {
        return *b ? 1.0 : 0.0;
    }
    return std::nullopt;
}

// The number's integer value, fractions cut off; a real outside the 64-bit range (or not a number) counts as
// missing.
std::optional<std::int64_t> storedInt64(const UserDefaults& defaults, std::string_view key) {
    auto value = defaults.object(key);
    if (!value) {
        return std::nullopt;
    }
    if (const std::int64_t* n = value->as<std::int64_t>()) {
        return *n;
    }
    if (const double* d = value->as<double>()) {
        // 2^63 is exactly representable; every double below it truncates into range.
        if (std::isnan(*d) || *d >= 9223372036854775808.0 || *d < -9223372036854775808.0) {
            return std::nullopt;
        }
        // The range check above has to come first: casting a double that does not fit is undefined
        // behaviour. The cast cuts towards zero, so 2.9 gives 2 and -2.9 gives -2.
        return static_cast<std::int64_t>(*d);
    }
    if (const bool* b = value->as<bool>()) {
        return *b ? 1 : 0;
    }
    return std::nullopt;
}

// Any number but zero counts as true, 0.4 as well, since a double is compared before any rounding.
// Not-a-number and other types count as missing.
std::optional<bool> storedBool(const UserDefaults& defaults, std::string_view key) {
    auto value = defaults.object(key);
    if (!value) {
        return std::nullopt;
    }
    if (const bool* b = value->as<bool>()) {
        return *b;
    }
    if (const std::int64_t* n = value->as<std::int64_t>()) {
        return *n != 0;
    }
    if (const double* d = value->as<double>()) {
        return std::isnan(*d) ? std::nullopt : std::optional(*d != 0);
    }
    return std::nullopt;
}

} // namespace

// `nearest` needs at least one choice, as `front()` of an empty span is undefined; `oneOf` copes
// with none and gives the fallback.
double SettingSpec::applyRule(double value) const {
    switch (rule) {
    case Rule::any:
        return value;
    case Rule::clamp:
        // With bounds 2 and 100, a stored 1 reads as 2 and 250 as 100.
        return std::min(std::max(value, low), high);
    case Rule::nearest: {
        // Moves to a later choice only when it is strictly closer: a tie keeps the earlier one.
        double choice = choices.front();
        // Among 0.1, 0.5, 1 and 5, a value of 3 lies 2 away from both 1 and 5 and so reads as 1.
        for (double candidate : choices) {
            if (std::abs(value - candidate) < std::abs(value - choice)) {
                choice = candidate;
            }
        }
        return choice;
    }
    case Rule::oneOf:
        // The match is exact: among 1, 7, 30 and 0 with fallback 7, a stored 14 reads as 7, not as
        // the closest choice.
        return std::find(choices.begin(), choices.end(), value) != choices.end() ? value : fallback;
    }
    return value;
}

double SettingSpec::readNumber(const UserDefaults& defaults) const {
    return applyRule(storedDouble(defaults, key).value_or(fallback));
}

bool SettingSpec::readFlag(const UserDefaults& defaults) const {
    return storedBool(defaults, key).value_or(fallback != 0);
}

std::int64_t SettingSpec::readCount(const UserDefaults& defaults) const {
    // The row's rule is not applied to counts. A stored integer never passes through a double, so
    // it stays exact beyond 2^53.
    return storedInt64(defaults, key).value_or(static_cast<std::int64_t>(fallback));
}

std::string SettingSpec::readText(const UserDefaults& defaults) const {
    return defaults.string(key).value_or(std::string(fallbackText));
}

std::optional<std::vector<std::string>> SettingSpec::readTexts(const UserDefaults& defaults) const {
    auto list = defaults.list(key);
    if (!list) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const Value& element : *list) {
        const std::string* text = element.as<std::string>();
        if (text == nullptr) {
            return std::nullopt;
        }
        texts.push_back(*text);
    }
    // A stored empty list gives an empty vector, not an absent one, so callers can tell a cleared
    // list from a missing key.
    return texts;
}

std::optional<UserDefaults::Date> SettingSpec::readDate(const UserDefaults& defaults) const {
    return defaults.date(key);
}

std::optional<UserDefaults::Data> SettingSpec::readData(const UserDefaults& defaults) const {
    return defaults.data(key);
}

} // namespace Spacewren
