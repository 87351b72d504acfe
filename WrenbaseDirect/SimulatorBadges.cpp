/*
 * Picks at most one badge for a device or runtime by trying reasons in a fixed order and returning
 * at the first that holds. Recency comes from daysSinceUse, which also turns away uses older than
 * the window, so an old use alone leaves no badge. Runtimes are tied to devices and to SDK
 * versions through their display names, so those texts must be built alike.
 */
#include "WrenbaseDirect/SimulatorBadges.h"

#include "Wrenbase/Localized.h"
#include "WrenbaseDirect/Localized.h"
#include "WrenbaseDirect/TextSplitting.h"

#include <chrono>
#include <cmath>

namespace WrenbaseDirect {

namespace {

constexpr double secondsPerDay = 86'400;

} // namespace

std::optional<std::int64_t> daysSinceUse(Wrenbase::Date date, Wrenbase::Date now, std::int64_t window) {
    double elapsed = std::chrono::duration<double>(now - date).count();
    // Exactly the window still counts: with a window of 30 days, 2,592,000 s passes and anything
    // longer gives no value.
    if (!(elapsed <= static_cast<double>(window) * secondsPerDay)) {
        return std::nullopt;
    }
    // Counts full 24-hour periods, not calendar days: 47 hours give 1, and 23 hours give 0 even
    // when midnight lies between.
    double days = std::trunc(elapsed / secondsPerDay);
    return days < 1 ? 0 : static_cast<std::int64_t>(days);
}

std::string lastUsedBadge(std::int64_t days) {
    if (days <= 0) {
        return localized("Used today", "Simulator badge");
    }
    return Wrenbase::formatText(localizedPlural("Used %lld day ago", "Used %lld days ago", days,
                                                "Simulator badge; plural variants by day count"),
                                {days});
}

std::optional<std::pair<std::string, std::string>> runtimeNameParts(const std::string& name) {
    auto words = splitDropping(name, ' ');
    if (words.size() < 2) {
        return std::nullopt;
    }
    auto numbers = splitDropping(words[1], '.');
    std::string version;
    // Keeps two number parts at most, so "iOS 17.2.1" and "iOS 17.2" both give "17.2", while "iOS
    // 17" gives "17" and does not equal "17.0".
    for (std::size_t i = 0; i < numbers.size() && i < 2; ++i) {
        version += (i == 0 ? "" : ".") + numbers[i];
    }
    return std::make_pair(words[0], version);
}

std::optional<std::string> deviceBadges(const SimulatorDevice& device, Wrenbase::Date now,
                                        std::int64_t window) {
    // A running device outranks a paired one, and pairing outranks recency.
    if (device.isBooted) {
        return localized("Running now", "Simulator badge: device is booted");
    }
    if (device.pairedWith) {
        return Wrenbase::formatText(
            localized("Paired with %@", "Simulator badge; placeholder is the paired device's name"),
            {*device.pairedWith});
    }
    if (device.lastUsed) {
        if (auto days = daysSinceUse(*device.lastUsed, now, window)) {
            return lastUsedBadge(*days);
        }
    }
    return std::nullopt;
}

std::optional<std::string> runtimeBadges(const SimulatorRuntime& runtime,
                                         const std::vector<SimulatorDevice>& devices,
                                         const std::set<std::string>& sdkVersions, Wrenbase::Date now,
                                         std::int64_t window) {
    if (!runtime.deletable) {
        return localized("Comes with Xcode", "Simulator runtime badge");
    }
    for (const auto& device : devices) {
        // The whole name must agree here, unlike the SDK comparison below, which looks at major
        // and minor version only.
        if (device.isBooted && device.runtime == runtime.name) {
            return localized("A simulator on it is running", "Simulator runtime badge");
        }
    }
    if (auto parts = runtimeNameParts(runtime.name)) {
        for (const auto& sdk : sdkVersions) {
            if (runtimeNameParts(sdk) == parts) {
                return localized("Matches your current Xcode", "Simulator runtime badge");
            }
        }
    }
    const SimulatorDevice* latest = nullptr;
    std::int64_t latestDays = 0;
    for (const auto& device : devices) {
        if (device.runtime != runtime.name || !device.lastUsed) {
            continue;
        }
        auto days = daysSinceUse(*device.lastUsed, now, window);
        // The strict comparison keeps the first of several devices with the same day count: for 3,
        // 1 and 1 days the second device is named.
        if (days && (latest == nullptr || *days < latestDays)) {
            latest = &device;
            latestDays = *days;
        }
    }
    if (latest != nullptr) {
        if (latestDays == 0) {
            return Wrenbase::formatText(
                localized("Used by %@ today", "Simulator runtime badge; placeholder is a device name"),
                {latest->name});
        }
        return Wrenbase::formatText(
            localizedPlural("Used by %@ %lld day ago", "Used by %@ %lld days ago", latestDays,
                            "Simulator runtime badge; device name, then plural variants by day count"),
            {latest->name, latestDays});
    }
    // The runtime's own date is used when no device on it was used within the window.
    if (runtime.lastUsed) {
        if (auto days = daysSinceUse(*runtime.lastUsed, now, window)) {
            return lastUsedBadge(*days);
        }
    }
    return std::nullopt;
}

} // namespace WrenbaseDirect
