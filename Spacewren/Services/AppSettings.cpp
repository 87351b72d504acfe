#include "Spacewren/Services/AppSettings.h"

#include "Wrenbase/Scan/RealHome.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace Spacewren {

using Platform::UserDefaults;
using Value = UserDefaults::Value;

namespace {

// Numbers of any kind count, booleans as 0 or 1. Not-a-number counts as missing: no rule below could make a
// threshold of it.
std::optional<double> readDouble(const UserDefaults& defaults, std::string_view key) {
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
std::optional<std::int64_t> readInt64(const UserDefaults& defaults, std::string_view key) {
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
        return static_cast<std::int64_t>(*d);
    }
    if (const bool* b = value->as<bool>()) {
        return *b ? 1 : 0;
    }
    return std::nullopt;
}

std::optional<bool> readBool(const UserDefaults& defaults, std::string_view key) {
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

std::optional<std::vector<std::string>> readStrings(const UserDefaults& defaults, std::string_view key) {
    auto list = defaults.list(key);
    if (!list) {
        return std::nullopt;
    }
    std::vector<std::string> strings;
    for (const Value& element : *list) {
        const std::string* text = element.as<std::string>();
        if (text == nullptr) {
            return std::nullopt;
        }
        strings.push_back(*text);
    }
    return strings;
}

UserDefaults::List listOf(const auto& strings) {
    UserDefaults::List list;
    for (const std::string& text : strings) {
        list.emplace_back(text);
    }
    return list;
}

// The first of the candidates, moving to a later one only when it is strictly closer: a tie keeps the
// smaller size.
double snapLargeFileMinGB(double value) {
    constexpr std::array candidates = {0.1, 0.5, 1.0, 5.0};
    double choice = candidates[0];
    for (double candidate : candidates) {
        if (std::abs(value - candidate) < std::abs(value - choice)) {
            choice = candidate;
        }
    }
    return choice;
}

double clamp(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

template <typename T> bool differs(const T& old, const T& value) {
    return !(old == value);
}
// Not-a-number is never equal to anything, so storing it always counts as a change.
template <> bool differs(const double& old, const double& value) {
    return old != value;
}

} // namespace

std::vector<std::string> AppSettings::defaultProjectRoots(const std::filesystem::path& home) {
    std::vector<std::string> roots;
    for (const char* name : {"Developer", "Projects", "Code", "Documents/Code"}) {
        std::filesystem::path path = home / name;
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
            roots.push_back(path.native());
        }
    }
    return roots;
}

AppSettings::AppSettings(UserDefaults defaults, const KeepListLoader& loader, KeepListSaver saver,
                         QObject* parent)
    : AppSettings(std::move(defaults), loader, std::move(saver), Wrenbase::RealHome::url(), parent) {}

AppSettings::AppSettings(UserDefaults defaults, const KeepListLoader& loader, KeepListSaver saver,
                         const std::filesystem::path& home, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), onKeepChange_(std::move(saver)) {
    const UserDefaults& d = defaults_;
    // A damaged file reads as empty: keep a copy now, so the user can be told where it went.
    settingsBackup_ = d.setAsideIfDamaged();
    largeFileMinGB_ = snapLargeFileMinGB(readDouble(d, "largeFileMinGB").value_or(0.5));
    lowSpaceGB_ = clamp(readDouble(d, "lowSpaceGB").value_or(10), 2, 100);
    fillRateAlertGB_ = clamp(readDouble(d, "fillRateAlertGB").value_or(5), 0, 50);
    if (auto roots = readStrings(d, "projectRoots")) {
        projectRoots_ = std::move(*roots);
    } else {
        projectRoots_ = defaultProjectRoots(home);
    }
    try {
        keepPaths_ = loader();
    } catch (const std::exception&) {
        keepPaths_.clear();
        keepListUnreadable_ = true;
    }
    cleaningMode_ = d.string("cleaningMode") == "full" ? CleaningMode::full : CleaningMode::safe;
    trashKeepDays_ = readDouble(d, "trashKeepDays").value_or(7);
    if (trashKeepDays_ != 1 && trashKeepDays_ != 7 && trashKeepDays_ != 30 && trashKeepDays_ != 0) {
        trashKeepDays_ = 7;
    }
    if (auto identifiers = readStrings(d, "disabledProtections")) {
        disabledProtections_ = std::set<std::string>(identifiers->begin(), identifiers->end());
    }
    onboardingCompleted_ = readBool(d, "onboardingCompleted").value_or(false);
    animationsEnabled_ = readBool(d, "animationsEnabled").value_or(true);
    autopilotEnabled_ = readBool(d, "autopilotEnabled").value_or(false);
    autopilotLowSpaceGB_ = clamp(readDouble(d, "autopilotLowSpaceGB").value_or(20), 1, 1000);
    autopilotEveryHours_ = clamp(readDouble(d, "autopilotEveryHours").value_or(6), 0, 720);
    autopilotIdleHours_ = clamp(readDouble(d, "autopilotIdleHours").value_or(3), 1, 720);
    autopilotDeveloper_ = readBool(d, "autopilotDeveloper").value_or(true);
    autopilotLastRun_ = d.date("autopilotLastRun");
    autopilotLastFreed_ = readInt64(d, "autopilotLastFreed").value_or(0);
    autopilotTotalFreed_ = readInt64(d, "autopilotTotalFreed").value_or(0);
    if (auto data = d.data("freedTotal")) {
        if (auto total = Wrenbase::FreedTotal::fromJSON(
                std::string_view(reinterpret_cast<const char*>(data->data()), data->size()))) {
            freedTotal_ = *total;
        }
    }
}

// Stores the value, writes it (also when equal) and tells observers only of a real change.
#define SPACEWREN_SETTER(Name, name, Type, write)                                                            \
    void AppSettings::set##Name(Type value) {                                                                \
        bool changed = differs(name##_, value);                                                              \
        name##_ = value;                                                                                     \
        write;                                                                                               \
        if (changed) {                                                                                       \
            emit name##Changed();                                                                            \
        }                                                                                                    \
    }

#define SPACEWREN_PLAIN_SETTER(Name, name, Type)                                                             \
    SPACEWREN_SETTER(Name, name, Type, defaults_.set(#name, value))

SPACEWREN_PLAIN_SETTER(LargeFileMinGB, largeFileMinGB, double)
SPACEWREN_PLAIN_SETTER(LowSpaceGB, lowSpaceGB, double)
SPACEWREN_PLAIN_SETTER(FillRateAlertGB, fillRateAlertGB, double)
SPACEWREN_PLAIN_SETTER(TrashKeepDays, trashKeepDays, double)
SPACEWREN_PLAIN_SETTER(OnboardingCompleted, onboardingCompleted, bool)
SPACEWREN_PLAIN_SETTER(AnimationsEnabled, animationsEnabled, bool)
SPACEWREN_PLAIN_SETTER(AutopilotEnabled, autopilotEnabled, bool)
SPACEWREN_PLAIN_SETTER(AutopilotLowSpaceGB, autopilotLowSpaceGB, double)
SPACEWREN_PLAIN_SETTER(AutopilotEveryHours, autopilotEveryHours, double)
SPACEWREN_PLAIN_SETTER(AutopilotIdleHours, autopilotIdleHours, double)
SPACEWREN_PLAIN_SETTER(AutopilotDeveloper, autopilotDeveloper, bool)
SPACEWREN_PLAIN_SETTER(AutopilotLastFreed, autopilotLastFreed, std::int64_t)
SPACEWREN_PLAIN_SETTER(AutopilotTotalFreed, autopilotTotalFreed, std::int64_t)
SPACEWREN_SETTER(ProjectRoots, projectRoots, const std::vector<std::string>&,
                 defaults_.set("projectRoots", listOf(value)))
SPACEWREN_SETTER(CleaningMode, cleaningMode, CleaningMode, defaults_.set("cleaningMode", toRaw(value)))
// A std::set is already in ascending order.
SPACEWREN_SETTER(DisabledProtections, disabledProtections, const std::set<std::string>&,
                 defaults_.set("disabledProtections", listOf(value)))
SPACEWREN_SETTER(AutopilotLastRun, autopilotLastRun, const std::optional<Wrenbase::Date>&,
                 value ? defaults_.set("autopilotLastRun", *value) : defaults_.remove("autopilotLastRun"))
SPACEWREN_SETTER(FreedTotal, freedTotal, const Wrenbase::FreedTotal&, writeFreedTotal(value))

#undef SPACEWREN_PLAIN_SETTER
#undef SPACEWREN_SETTER

void AppSettings::writeFreedTotal(const Wrenbase::FreedTotal& total) {
    std::string json;
    try {
        json = total.toJSON();
    } catch (const std::exception&) {
        defaults_.remove("freedTotal");
        return;
    }
    defaults_.set("freedTotal", UserDefaults::Data(json.begin(), json.end()));
}

void AppSettings::setKeepListUnreadable(bool value) {
    if (keepListUnreadable_ != value) {
        keepListUnreadable_ = value;
        emit keepListUnreadableChanged();
    }
}

void AppSettings::setKeepPaths(const std::vector<std::string>& value) {
    bool changed = keepPaths_ != value;
    keepPaths_ = value;
    if (changed) {
        emit keepPathsChanged();
    }
    bool saved = true;
    try {
        if (onKeepChange_) {
            onKeepChange_(keepPaths_);
        }
    } catch (const std::exception&) {
        saved = false;
    }
    keepListSaveFailed_ = !saved;
    setKeepListUnreadable(!saved);
}

void AppSettings::appendKeepPath(const std::string& path) {
    auto paths = keepPaths_;
    paths.push_back(path);
    setKeepPaths(paths);
}

void AppSettings::removeKeepPath(const std::string& path) {
    auto paths = keepPaths_;
    std::erase(paths, path);
    setKeepPaths(paths);
}

} // namespace Spacewren
