/*
 * Gathers figures on the storage the system uses for itself and deletes local snapshots on
 * request. inspect() starts the simulator, Preboot, snapshot and purgeable-space queries on
 * threads of their own, measures the virtual-machine folders and swap on the calling thread, then
 * waits for the queries and fills one report. The single-value readers answer with an absent value
 * when their source fails or gives something unusable, so a missing figure stays distinct from 0.
 * snapshotDate() links listing to deletion: it cuts out of a full snapshot name the date that
 * deleteSnapshots() passes to the tool.
 */
#include "WrenbaseDirect/SystemDataInspector.h"

#include "Platform/PropertyList.h"
#include "Platform/SwapUsage.h"
#include "Wrenbase/SaturatingSum.h"
#include "WrenbaseDirect/Localized.h"
#include "WrenbaseDirect/RunProcess.h"
#include "WrenbaseDirect/TextSplitting.h"

#include <algorithm>
#include <future>
#include <limits>
#include <numeric>
#include <sys/stat.h>
#include <utf8proc.h>

namespace WrenbaseDirect {

namespace {

// The limit handed to the process runner for every query that only reads; deletions get the longer
// one below.
constexpr double inspectionQueryLimit = 15;
constexpr double deletionLimit = 60;
constexpr std::int64_t virtualMachineMinimum = 500'000'000;

// Every character a Unicode number (any numeric category) or "-".
bool isDateText(const std::string& text) {
    // Decodes one code point at a time, so digits outside ASCII count as well. "2024-01-15-103000"
    // passes, "2024-01-15T10" fails at the "T", and bytes that are not UTF-8 fail because nothing
    // can be decoded. Empty text would pass.
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t length = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t at = 0;
    while (at < length) {
        utf8proc_int32_t codepoint = 0;
        utf8proc_ssize_t read = utf8proc_iterate(bytes + at, length - at, &codepoint);
        if (read <= 0) {
            return false;
        }
        at += read;
        if (codepoint == '-') {
            continue;
        }
        auto category = utf8proc_category(codepoint);
        if (category != UTF8PROC_CATEGORY_ND && category != UTF8PROC_CATEGORY_NL &&
            category != UTF8PROC_CATEGORY_NO) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::pair<std::string, std::string>> SystemDataInspector::vmLocations() {
    return {
        {"Docker", "Library/Containers/com.docker.docker/Data/vms"},
        {"OrbStack", "Library/Group Containers/HUAQ24HBR6.dev.orbstack/data"},
        {"OrbStack", ".orbstack/data"},
        {"UTM", "Library/Containers/com.utmapp.UTM/Data/Documents"},
        {"Parallels", "Parallels"},
        {localized("Android emulators", "System data: virtual-machine folder of the Android emulator"),
         ".android/avd"},
    };
}

std::optional<std::int64_t> SystemDataInspector::swapUsedBytes(const std::filesystem::path& meminfo) {
    auto usage = Platform::readSwapUsage(meminfo);
    // A figure above the signed 64-bit maximum would come out negative from the cast below, so it
    // is reported as absent.
    if (!usage || usage->used > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(usage->used);
}

std::optional<std::int64_t> SystemDataInspector::prebootBytes(const std::string& diskutil) {
    auto result = runProcess(diskutil, {"info", "-plist", "/System/Volumes/Preboot"}, inspectionQueryLimit);
    if (result.status != 0) {
        return std::nullopt;
    }
    auto list = Platform::PropertyList::decode(result.output);
    if (!list || list->dictionary() == nullptr) {
        return std::nullopt;
    }
    const auto* value = list->member("CapacityInUse");
    if (value == nullptr) {
        return std::nullopt;
    }
    // A property list can carry the number as an integer or as a real, and both forms are
    // accepted.
    if (const auto* integer = std::get_if<std::int64_t>(&value->value)) {
        return *integer;
    }
    if (const auto* real = std::get_if<double>(&value->value)) {
        // Converting a double outside the 64-bit range is undefined, so the bounds sit just inside
        // it (the maximum is about 9.22e18). A NaN fails both comparisons and ends up absent.
        if (*real >= -9.2e18 && *real <= 9.2e18) {
            return static_cast<std::int64_t>(*real);
        }
    }
    return std::nullopt;
}

std::vector<std::string> SystemDataInspector::localSnapshots(const std::string& tmutil) {
    std::vector<std::string> snapshots;
    for (auto& line : runProcessLines(tmutil, {"listlocalsnapshots", "/"}, inspectionQueryLimit)) {
        // Output lines that are not snapshot names, such as a heading, are dropped here.
        if (line.starts_with("com.apple.TimeMachine")) {
            snapshots.push_back(std::move(line));
        }
    }
    return snapshots;
}

std::optional<std::int64_t> SystemDataInspector::purgeableBytes(const Platform::VolumeCapacity& capacity) {
    if (!capacity.availableForImportantUsage || !capacity.available) {
        return std::nullopt;
    }
    // With 120 available for important use and 100 plainly available the answer is 20; with 80 and
    // 100 it is 0 rather than -20.
    return std::max<std::int64_t>(*capacity.availableForImportantUsage - *capacity.available, 0);
}

std::optional<std::int64_t> SystemDataInspector::purgeableBytes(const std::filesystem::path& volume) {
    try {
        return purgeableBytes(Platform::readVolumeCapacity(volume));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::optional<std::string> SystemDataInspector::snapshotDate(const std::string& name) {
    auto pieces = splitDropping(name, '.');
    // "com.apple.TimeMachine.2024-01-15-103000.local" splits into com, apple, TimeMachine, the
    // date and local, so the date is piece 3. The size test keeps that index in range.
    if (pieces.size() < 4 || !name.starts_with("com.apple.TimeMachine.")) {
        return std::nullopt;
    }
    if (!isDateText(pieces[3])) {
        return std::nullopt;
    }
    return pieces[3];
}

int SystemDataInspector::deleteSnapshots(const std::vector<std::string>& names, const std::string& tmutil) {
    // Names that yield no date are passed over without an error. Equal dates are not merged, so
    // each one costs a run of the tool.
    std::vector<std::string> dates;
    for (const auto& name : names) {
        if (auto date = snapshotDate(name)) {
            dates.push_back(*date);
        }
    }
    int deleted = 0;
    for (const auto& date : dates) {
        // Only a run that ends with status 0 counts, and a failed one does not stop the dates
        // after it.
        if (runProcess(tmutil, {"deletelocalsnapshots", date}, deletionLimit).status == 0) {
            ++deleted;
        }
    }
    return deleted;
}

std::vector<SystemDataReport::VirtualMachine> SystemDataInspector::measureVirtualMachines() const {
    std::vector<std::pair<std::string, std::filesystem::path>> present;
    for (const auto& [name, relative] : vmLocations()) {
        auto url = home / relative;
        struct stat info {};
        // Folders that do not exist are left out before the scan. One tool may have two rows in
        // the table, and each folder that is present is then reported by itself.
        if (::stat(url.c_str(), &info) == 0) {
            present.emplace_back(name, url);
        }
    }
    std::vector<std::filesystem::path> urls;
    for (const auto& row : present) {
        urls.push_back(row.second);
    }
    std::map<std::filesystem::path, std::int64_t> sizes;
    try {
        sizes = scanner.rootSizes(urls, {});
    } catch (const std::exception&) {
        // All folders share one scan, so an exception from it leaves the whole list empty.
        return {};
    }
    std::vector<SystemDataReport::VirtualMachine> machines;
    for (const auto& [name, url] : present) {
        auto found = sizes.find(url);
        // The comparison is strict: a folder of exactly 500,000,000 bytes is left out.
        if (found != sizes.end() && found->second > virtualMachineMinimum) {
            machines.push_back({name, url, found->second});
        }
    }
    std::stable_sort(machines.begin(), machines.end(),
                     [](const auto& a, const auto& b) { return a.bytes > b.bytes; });
    return machines;
}

SystemDataReport SystemDataInspector::inspect() const {
    // The tasks below capture this reference. The futures come from std::async with the async
    // policy, so their destructors wait for the tasks, and no task outlives this call even when it
    // leaves by an exception.
    const Sources& s = sources;
    auto runtimes = std::async(std::launch::async, [&s] { return s.simulators.runtimes(); });
    auto devices = std::async(std::launch::async, [&s] { return s.simulators.devices(); });
    auto preboot = std::async(std::launch::async, [&s] { return prebootBytes(s.diskutil); });
    auto snapshots = std::async(std::launch::async, [&s] { return localSnapshots(s.tmutil); });
    auto purgeable = std::async(std::launch::async, [&s] { return purgeableBytes(s.volume); });

    SystemDataReport report;
    // Runs here while the queries above are under way, so the waiting time overlaps.
    report.virtualMachines = measureVirtualMachines();
    report.swapBytes = swapUsedBytes(s.meminfo);
    // get() blocks until the task is done and rethrows whatever exception it ended with.
    report.prebootBytes = preboot.get();
    report.snapshots = snapshots.get();
    for (const auto& runtime : runtimes.get()) {
        report.simulatorRuntimeBytes = Wrenbase::addSaturating(report.simulatorRuntimeBytes, runtime.bytes);
    }
    for (const auto& device : devices.get()) {
        report.bootedSimulators += device.isBooted ? 1 : 0;
    }
    report.purgeableBytes = purgeable.get();
    return report;
}

} // namespace WrenbaseDirect
