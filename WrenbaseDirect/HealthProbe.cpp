/*
 * Gathers a disk status and a backup state by running two tools in turn and, where needed, asking
 * a callback and reading a preferences file. probe does the running and reading, and the other
 * functions judge text or values already in hand, so they need no tool. Unreadable answers become
 * one of the report's ordinary states. The callback is asked only when the first tool leaves the
 * status unknown, and the preferences are read only once a destination is known to exist.
 */
#include "WrenbaseDirect/HealthProbe.h"

#include "Platform/FileRead.h"
#include "Platform/PropertyList.h"
#include "WrenbaseDirect/RunProcess.h"

#include <algorithm>

namespace WrenbaseDirect::HealthProbe {

namespace {

// Applies to each tool run separately, so two slow runs can add up to about 30.
constexpr double limit = 15;
// The preferences file is small; a larger one is not what we expect to read.
constexpr std::size_t preferencesLimit = 16 * 1024 * 1024;

} // namespace

HealthReport::Smart smartStatus(const std::string& data) {
    auto list = Platform::PropertyList::decode(data);
    if (!list || list->dictionary() == nullptr) {
        return HealthReport::Smart::unknown;
    }
    auto status = list->string("SMARTStatus");
    // An absent optional equals no text, so a missing key falls through both tests to unknown, as
    // does a different spelling such as "verified".
    if (status == "Verified") {
        return HealthReport::Smart::verified;
    }
    if (status == "Failing") {
        return HealthReport::Smart::failing;
    }
    return HealthReport::Smart::unknown;
}

bool hasDestinations(const std::string& data) {
    auto list = Platform::PropertyList::decode(data);
    if (!list || list->dictionary() == nullptr) {
        return false;
    }
    const auto* destinations = list->member("Destinations");
    return destinations != nullptr && destinations->array() != nullptr && !destinations->array()->empty();
}

std::optional<Wrenbase::Date> latestSnapshotDate(const std::string& data) {
    auto list = Platform::PropertyList::decode(data);
    if (!list || list->dictionary() == nullptr) {
        return std::nullopt;
    }
    const auto* destinations = list->member("Destinations");
    if (destinations == nullptr || destinations->array() == nullptr) {
        return std::nullopt;
    }
    // One destination that is not a dictionary makes the whole list unusable, whereas a dictionary
    // without usable dates is merely skipped by the loop below.
    for (const auto& destination : *destinations->array()) {
        if (destination.dictionary() == nullptr) {
            return std::nullopt;
        }
    }
    std::optional<Wrenbase::Date> latest;
    for (const auto& destination : *destinations->array()) {
        const auto* dates = destination.member("SnapshotDates");
        if (dates == nullptr || dates->array() == nullptr || dates->array()->empty()) {
            continue;
        }
        std::optional<Wrenbase::Date> newest;
        bool allDates = true;
        // A single value of another type discards this destination's dates but not those of the
        // others: with {1 May} and {3 May, a text}, the result is 1 May. The maximum is taken over
        // all values, so the dates need not be in order.
        for (const auto& value : *dates->array()) {
            const auto* date = std::get_if<Platform::PropertyList::Date>(&value.value);
            if (date == nullptr) {
                allDates = false;
                break;
            }
            newest = newest ? std::max(*newest, *date) : *date;
        }
        if (allDates && newest) {
            latest = latest ? std::max(*latest, *newest) : *newest;
        }
    }
    return latest;
}

HealthReport::Smart driveSmartStatus(const DriveSmart& drive) {
    // When the warnings are present they decide alone and the fields below are not looked at.
    if (drive.criticalWarnings) {
        return drive.criticalWarnings->empty() ? HealthReport::Smart::verified : HealthReport::Smart::failing;
    }
    // The last operand asks whether failing has a value, not what it is; without one the status
    // stays unknown.
    if (drive.supported == true && drive.enabled == true && drive.failing) {
        return *drive.failing ? HealthReport::Smart::failing : HealthReport::Smart::verified;
    }
    return HealthReport::Smart::unknown;
}

HealthReport probe(const Sources& sources) {
    HealthReport report;
    auto smart = runProcess(sources.diskutil, {"info", "-plist", "/"}, limit);
    report.smart = smart.status == 0 ? smartStatus(smart.output) : HealthReport::Smart::unknown;
    if (report.smart == HealthReport::Smart::unknown && sources.drive) {
        if (auto drive = sources.drive()) {
            report.smart = driveSmartStatus(*drive);
        }
    }

    auto destinations = runProcess(sources.tmutil, {"destinationinfo", "-X"}, limit);
    if (destinations.status != 0) {
        report.backup = HealthReport::Backup::unknown();
    } else if (!hasDestinations(destinations.output)) {
        report.backup = HealthReport::Backup::notSetUp();
    } else {
        // A destination exists at this point, so an unreadable file or one without a usable date
        // gives unknown, not notSetUp.
        auto contents = Platform::readRegularFile(sources.preferences, preferencesLimit);
        auto date = contents ? latestSnapshotDate(*contents) : std::nullopt;
        report.backup = date ? HealthReport::Backup::last(*date) : HealthReport::Backup::unknown();
    }
    return report;
}

} // namespace WrenbaseDirect::HealthProbe
