/*
 * Keeps the settings in memory, filled once by the constructor and saved on each change. For
 * values in the user defaults, a SettingSpec row gives the key, the way of reading and the change
 * signal, and the setters made by the macros below all pass through store(). The keep list goes
 * another way: it comes from a loader and is handed whole to a saver, and a failure of either ends
 * up in flags instead of an exception.
 */
#include "Spacewren/Services/AppSettings.h"

#include "Spacewren/Services/SettingsTable.h"

#include "Wrenbase/Scan/RealHome.h"

#include <algorithm>
#include <stdexcept>

namespace Spacewren {

using Platform::UserDefaults;

namespace {

// Serves both the vector and the set settings, and keeps the order in which the container is
// walked.
UserDefaults::List listOf(const auto& strings) {
    UserDefaults::List list;
    for (const std::string& text : strings) {
        list.emplace_back(text);
    }
    return list;
}

// Falls back in two steps: a stored text that names no mode gives way to the row's default, and a
// default that names none gives way to `safe`.
CleaningMode readMode(const UserDefaults& defaults, const SettingSpec& spec) {
    const CleaningMode fallback = cleaningModeFromRaw(spec.fallbackText).value_or(CleaningMode::safe);
    return cleaningModeFromRaw(spec.readText(defaults)).value_or(fallback);
}

// Asks only for ==, so a setting's type needs no != of its own.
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
        // symlink_status does not follow links, so a link counts as existing even when its target
        // is gone. The form with an error code reports a failure there instead of throwing, so a
        // missing folder is simply left out.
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
    // The values from here on go straight into the members, not through the setters, so that
    // loading neither writes nor signals.
    largeFileMinGB_ = Settings::largeFileMinGB.readNumber(d);
    lowSpaceGB_ = Settings::lowSpaceGB.readNumber(d);
    fillRateAlertGB_ = Settings::fillRateAlertGB.readNumber(d);
    // Only when no list can be read are the usual folders looked up. The ones found are not
    // stored, so each start looks again until setProjectRoots() is called.
    if (auto roots = Settings::projectRoots.readTexts(d)) {
        projectRoots_ = std::move(*roots);
    } else {
        projectRoots_ = defaultProjectRoots(home);
    }
    try {
        keepPaths_ = loader();
    } catch (const std::exception&) {
        // The flag tells this empty list from one that really is empty. keepListSaveFailed_ stays
        // false, which marks the load as the cause. An empty loader function ends here too, as
        // calling it throws std::bad_function_call.
        keepPaths_.clear();
        keepListUnreadable_ = true;
    }
    cleaningMode_ = readMode(d, Settings::cleaningMode);
    trashKeepDays_ = Settings::trashKeepDays.readNumber(d);
    if (auto identifiers = Settings::disabledProtections.readTexts(d)) {
        disabledProtections_ = std::set<std::string>(identifiers->begin(), identifiers->end());
    }
    onboardingCompleted_ = Settings::onboardingCompleted.readFlag(d);
    animationsEnabled_ = Settings::animationsEnabled.readFlag(d);
    autopilotEnabled_ = Settings::autopilotEnabled.readFlag(d);
    autopilotLowSpaceGB_ = Settings::autopilotLowSpaceGB.readNumber(d);
    autopilotEveryHours_ = Settings::autopilotEveryHours.readNumber(d);
    autopilotIdleHours_ = Settings::autopilotIdleHours.readNumber(d);
    autopilotDeveloper_ = Settings::autopilotDeveloper.readFlag(d);
    autopilotLastRun_ = Settings::autopilotLastRun.readDate(d);
    autopilotLastFreed_ = Settings::autopilotLastFreed.readCount(d);
    autopilotTotalFreed_ = Settings::autopilotTotalFreed.readCount(d);
    // Stored as JSON bytes. When they are missing or cannot be parsed, the total keeps its initial
    // value.
    if (auto data = Settings::freedTotal.readData(d)) {
        if (auto total = Wrenbase::FreedTotal::fromJSON(
                std::string_view(reinterpret_cast<const char*>(data->data()), data->size()))) {
            freedTotal_ = *total;
        }
    }
}

template <typename T, typename Write>
void AppSettings::store(const SettingSpec& spec, T& member, const T& value, Write write) {
    // Has to be compared before the assignment, after which both would be equal. Setting 5 over 5
    // writes again but emits nothing; 5 over 4 does both, with the write first, so that observers
    // find the new value already handed to the defaults.
    const bool changed = differs(member, value);
    member = value;
    write();
    if (changed) {
        emit(this->*spec.changed)();
    }
}

// Each setter stores the value, writes it under its row's key (also when equal) and tells observers through
// its row's signal only of a real change.
#define SPACEWREN_SETTER(Name, name, Type, write)                                                            \
    void AppSettings::set##Name(Type value) {                                                                \
        const SettingSpec& spec = Settings::name;                                                            \
        store(spec, name##_, value, [&] { write; });                                                         \
    }
// The last argument of SPACEWREN_SETTER is code, pasted into a lambda inside the setter, which is
// how it can use `spec` and `value`. For LowSpaceGB, the result is setLowSpaceGB(), which takes
// the row Settings::lowSpaceGB and fills lowSpaceGB_.
#define SPACEWREN_PLAIN_SETTER(Name, name, Type)                                                             \
    SPACEWREN_SETTER(Name, name, Type, defaults_.set(spec.key, value))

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
                 defaults_.set(spec.key, listOf(value)))
SPACEWREN_SETTER(CleaningMode, cleaningMode, CleaningMode, defaults_.set(spec.key, toRaw(value)))
// A std::set is already in ascending order.
SPACEWREN_SETTER(DisabledProtections, disabledProtections, const std::set<std::string>&,
                 defaults_.set(spec.key, listOf(value)))
SPACEWREN_SETTER(AutopilotLastRun, autopilotLastRun, const std::optional<Wrenbase::Date>&,
                 value ? defaults_.set(spec.key, *value) : defaults_.remove(spec.key))
SPACEWREN_SETTER(FreedTotal, freedTotal, const Wrenbase::FreedTotal&, writeFreedTotal(value))

#undef SPACEWREN_PLAIN_SETTER
#undef SPACEWREN_SETTER

void AppSettings::writeFreedTotal(const Wrenbase::FreedTotal& total) {
    const std::string_view key = Settings::freedTotal.key;
    std::string json;
    try {
        json = total.toJSON();
    } catch (const std::exception&) {
        // A total that cannot be written as JSON removes the key, so the next start does not bring
        // back an older figure. The member already holds the new total, and store() still signals
        // it.
        defaults_.remove(key);
        return;
    }
    defaults_.set(key, UserDefaults::Data(json.begin(), json.end()));
}
void AppSettings::setKeepListUnreadable(bool value) {
    if (keepListUnreadable_ != value) {
        keepListUnreadable_ = value;
        emit keepListUnreadableChanged();
    }
}

// Memory and keepPathsChanged come first, the save after. An observer of that signal sees the new
// list, but flags that still speak of the load or the save before.
void AppSettings::setKeepPaths(const std::vector<std::string>& value) {
    bool changed = keepPaths_ != value;
    keepPaths_ = value;
    if (changed) {
        emit keepPathsChanged();
    }
    bool saved = true;
    try {
        // Runs for an equal list as well, so setting the same list again retries a failed save.
        // Without a saver the change counts as saved.
        if (onKeepChange_) {
            onKeepChange_(keepPaths_);
        }
    } catch (const std::exception&) {
        saved = false;
    }
    // Set before the call below, whose signal may make an observer ask whether a save was the
    // cause. A successful save clears both flags, also after a failed load.
    keepListSaveFailed_ = !saved;
    setKeepListUnreadable(!saved);
}

void AppSettings::appendKeepPath(const std::string& path) {
    // Works on a copy: with keepPaths_ changed in place, setKeepPaths() would see no difference
    // and stay silent. A path already in the list is added a second time.
    auto paths = keepPaths_;
    paths.push_back(path);
    setKeepPaths(paths);
}

void AppSettings::removeKeepPath(const std::string& path) {
    auto paths = keepPaths_;
    // Compares whole strings, so "/a/b" does not remove "/a/b/". When nothing matches, no signal
    // follows, but the saver still runs.
    std::erase(paths, path);
    setKeepPaths(paths);
}

} // namespace Spacewren
