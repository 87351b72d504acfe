/*
 * Builds the fixed records that DemoEngine hands out for apps, simulators, backups, cloud files,
 * disk images and disk health. Most functions fill a table literal and turn its ages into dates by
 * subtracting seconds from the `now` they are given, so one table gives the same ages whenever the
 * demo runs. Nothing here remembers a change. The engine keeps its own device and runtime lists
 * and passes them back to demoSystemDataReport, while demoUninstallCandidates works from an app
 * record and looks up sizes in DemoFolderSource. Paths under the home folder go through
 * expandHome, so they follow the `home` argument.
 */
#include "Spacewren/Demo/DemoDataExtras.h"

#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Services/ExpandHome.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Spacewren::DemoDataExtras {

using std::chrono::seconds;
using Wrenbase::CleanupCandidate;
using Wrenbase::CloudFile;
using Wrenbase::Date;
using Wrenbase::DeviceBackup;
using WrenbaseDirect::DockerUsage;
using WrenbaseDirect::HealthReport;
using WrenbaseDirect::InstalledApp;
using WrenbaseDirect::SimulatorDevice;
using WrenbaseDirect::SimulatorRuntime;
using WrenbaseDirect::SystemDataReport;
using WrenbaseDirect::VMDisk;

namespace {

// Seconds in a day, the factor that turns the day counts of the rows into the seconds ago()
// expects.
constexpr std::int64_t day = 86'400;

// A positive count gives a date before `now`; a negative one would give a date after it.
Date ago(Date now, std::int64_t secondsBack) {
    return now - seconds(secondsBack);
}

struct AppRow {
    std::string_view bundleID;
    std::string_view name;
    std::int64_t figure; // megabytes; also sets the days since last use
};

constexpr std::array<AppRow, 5> appRows{{
    {"com.figma.Desktop", "Figma", 612},
    {"com.spotify.client", "Spotify", 398},
    {"com.tinyspeck.slackmacgap", "Slack", 520},
    {"org.videolan.vlc", "VLC", 182},
    {"com.raycast.macos", "Raycast", 141},
}};

// The path is relative to the iCloud Drive folder; demoCloudFiles puts the folder in front.
struct FileRow {
    std::string_view path;
    std::int64_t bytes;
    std::int64_t days; // since last opened
};

} // namespace

// Ages are written in seconds: 3,542,400 is 41 days and 17,280,000 is 200 days. D4 has no date at
// all, so readers of the list must cope with an empty one. The engine calls this once, at
// construction, and edits its own copy afterwards.
std::vector<SimulatorDevice> demoDevices(Date now) {
    return {
        {"D1", "iPhone 17 Pro", "iOS 27.0", true, true, ago(now, 3'600), 4'700'000'000},
        {"D2", "iPad Pro 13-inch (M5)", "iOS 27.0", false, true, ago(now, 3'542'400), 2'300'000'000},
        {"D3", "iPhone 16", "iOS 18.4", false, false, ago(now, 17'280'000), 1'600'000'000},
        {"D4", "Apple Watch Series 11", "watchOS 12.0", false, true, std::nullopt, 400'000'000},
    };
}

// The version strings match those of demoDevices, so each device has a runtime here. R2 was last
// used 18,144,000 seconds ago, which is 210 days, and R3 has no date.
std::vector<SimulatorRuntime> demoRuntimes(Date now) {
    return {
        {"R1", "iOS 27.0", 8'067'000'161, ago(now, 3'600), true},
        {"R2", "iOS 18.4", 7'400'000'000, ago(now, 18'144'000), true},
        {"R3", "watchOS 12.0", 3'900'000'000, std::nullopt, true},
    };
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The dates are part of the names and do not move with `now`.
const std::vector<std::string>& demoSnapshots() {
    static const std::vector<std::string> snapshots{
        "com.apple.TimeMachine.2026-11-13-221004.local",
        "com.apple.TimeMachine.2026-11-14-091512.local",
    };
    return snapshots;
}

// iOS 18.4 is left out on purpose of the data: runtime R2 and device D3 use that version, so they
// are the ones without a matching SDK.
const std::set<std::string>& demoSDKVersions() {
    static const std::set<std::string> versions{"iOS 27.0", "watchOS 12.0"};
    return versions;
}

std::vector<InstalledApp> demoApps(Date now) {
    std::vector<InstalledApp> apps;
    for (const AppRow& row : appRows) {
        std::filesystem::path url = "/Applications/" + std::string(row.name) + ".app";
        // One number drives both size and age. Figma's 612 becomes 612,000,000 bytes and 612 % 90
        // = 72 days since last use; VLC's 182 gives 182,000,000 bytes and 2 days. The remainder
        // keeps ages between 0 and 89 days, so changing a size also changes the age.
        apps.push_back(InstalledApp{std::string(row.bundleID), std::string(row.name), std::move(url),
                                    row.figure * 1'000'000, ago(now, (row.figure % 90) * day), false});
    }
    return apps;
}

// Both lambdas capture by reference, which is fine only because they are used up before the
// function returns. The app comes first in the result, and its Library items are named after
// either the app's name or its bundle ID.
std::vector<CleanupCandidate> demoUninstallCandidates(const InstalledApp& app,
                                                      const std::filesystem::path& home) {
    using Wrenbase::FileKind;
    auto leftover = [&](std::filesystem::path url, std::int64_t bytes, FileKind kind) {
        CleanupCandidate candidate(std::move(url), bytes, Wrenbase::CleanupKind::appLeftovers,
                                   Wrenbase::RebuildCost::irreversible, std::nullopt, app.bundleID, true);
        candidate.fileKind = kind;
        return candidate;
    };
    // Each item at the size the rest of the demo home gives it (Spotify's cache is the one System junk
    // lists); an item the home does not hold at a fixed share of 90 MB.
    auto related = [&](const std::string& relative, std::int64_t share, FileKind kind) {
        // demoSize gets the path without "~/", while expandHome needs that prefix. The fallback is
        // a whole-number division that runs even when a size is found, so `share` must never be
        // zero. Shares 1 to 4 give 90,000,000, 45,000,000, 30,000,000 and 22,500,000 bytes.
        return leftover(expandHome("~/" + relative, home),
                        DemoFolderSource::demoSize(relative).value_or(90'000'000 / share), kind);
    };
    const std::string library = "Library/";
    return {
        leftover(app.url, app.bytes, FileKind::app),
        related(library + "Application Support/" + app.name, 1, FileKind::folder),
        related(library + "Caches/" + app.bundleID, 2, FileKind::folder),
        related(library + "Preferences/" + app.bundleID + ".plist", 3, FileKind::document),
        related(library + "Saved Application State/" + app.bundleID + ".savedState", 4, FileKind::folder),
    };
}

// The ages are 3 days (259,200 seconds), 640 days (55,296,000) and 300 days (25,920,000), which
// gives the list one recent backup and two old ones.
std::vector<DeviceBackup> demoBackups(const std::filesystem::path& home, Date now) {
    const std::string root = "~/Library/Application Support/MobileSync/Backup/";
    return {
        {expandHome(root + "00008140-A1", home), "Maren's iPhone", "iPhone18,1", ago(now, 259'200), true,
         61'200'000'000, std::nullopt},
        // The model identifier of an iPhone 12.
        {expandHome(root + "00008027-B2", home), "Old iPhone 12", "iPhone13,2", ago(now, 55'296'000), false,
         38'400'000'000, std::nullopt},
        {expandHome(root + "00008103-C3", home), "iPad Air", "iPad13,16", ago(now, 25'920'000), false,
         14'900'000'000, std::nullopt},
    };
}

std::vector<CloudFile> demoCloudFiles(const std::filesystem::path& home, Date now) {
    static constexpr std::array<FileRow, 4> rows{{
        {"Videos/Wedding 4K.mov", 18'200'000'000, 400},
        {"Archive/Photos 2019.zip", 9'600'000'000, 900},
        {"Design/Brand assets.sketch", 2'400'000'000, 120},
        {"Work/Q3 recording.m4a", 1'100'000'000, 60},
    }};
    const std::filesystem::path drive = expandHome("~/Library/Mobile Documents/com~apple~CloudDocs/", home);
    std::vector<CloudFile> files;
    for (const FileRow& row : rows) {
        // The two strings are joined with no separator added, so `drive` has to end in the slash
        // written in its literal; without it the folder name and the first part of the row would
        // run together.
        files.push_back(
            CloudFile{drive.native() + std::string(row.path), row.bytes, ago(now, row.days * day)});
    }
    return files;
}

std::vector<CloudFile> demoAttachments(const std::filesystem::path& home) {
    return {
        {expandHome("~/Library/Messages/Attachments/4a/10/IMG_8812.MOV", home), 1'800'000'000, std::nullopt},
        {expandHome("~/Library/Messages/Attachments/9c/02/Trip.zip", home), 900'000'000, std::nullopt},
        {expandHome("~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/Contract scan.pdf",
                    home),
         300'000'000, std::nullopt},
    };
}

// OrbStack's first figure, 8,000,000,000,000, is larger than the whole demo volume of
// 512,000,000,000 bytes, so it cannot be space in use. Do not add the first figures up as if they
// were.
std::vector<VMDisk> demoVMDisks(const std::filesystem::path& home) {
    return {
        {"OrbStack", expandHome("~/Library/Group Containers/HUAQ24HBR6.dev.orbstack/data/data.img", home),
         8'000'000'000'000, 21'700'000'000},
        {"Docker Desktop",
         expandHome("~/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw", home),
         64'000'000'000, 14'300'000'000},
    };
}

// In each pair the second figure is no larger than the first. Keep it so when editing: the first
// figures add up to 18,800,000,000 and the second to 11,740,000,000.
DockerUsage demoDockerUsage() {
    DockerUsage usage;
    usage.lines = {
        {DockerUsage::Part::images, {11'400'000'000, 6'800'000'000}},
        {DockerUsage::Part::buildCache, {3'900'000'000, 3'200'000'000}},
        {DockerUsage::Part::containers, {900'000'000, 640'000'000}},
        {DockerUsage::Part::volumes, {2'600'000'000, 1'100'000'000}},
    };
    return usage;
}

// The last backup lies 172,800 seconds back, which is two days.
HealthReport demoHealthReport(Date now) {
    return HealthReport{HealthReport::Smart::verified, HealthReport::Backup::last(ago(now, 172'800))};
}

// The swap, preboot and purgeable figures are constants, but the simulator figures are computed
// from the lists passed in. With the launch lists the runtimes add up to 19,367,000,161 bytes and
// one device is booted; empty lists add nothing.
SystemDataReport demoSystemDataReport(const std::vector<SimulatorDevice>& devices,
                                      const std::vector<SimulatorRuntime>& runtimes,
                                      const std::filesystem::path& home) {
    SystemDataReport report;
    report.swapBytes = 7'800'000'000;
    report.prebootBytes = 18'900'000'000;
    report.purgeableBytes = 11'400'000'000;
    report.snapshots = demoSnapshots();
    for (const SimulatorRuntime& runtime : runtimes) {
        report.simulatorRuntimeBytes += runtime.bytes;
    }
    for (const SimulatorDevice& device : devices) {
        report.bootedSimulators += device.isBooted ? 1 : 0;
    }
    report.virtualMachines = {{"OrbStack", expandHome("~/.orbstack/data", home), 6'200'000'000}};
    return report;
}

} // namespace Spacewren::DemoDataExtras
