/*
 * Pins down how the small record types behave as values: what counts as equal, what a hash set
 * merges, what id() returns and what an untouched field holds. The cases build a record, copy it,
 * change a field or two and compare the two, so equality that overlooks such a change fails here.
 * The cases create no files, and the paths in them are plain strings. The application builder and
 * the constant date are shared, and neither carries state from one test to the next.
 */
#include "WrenbaseDirect/DockerUsage.h"
#include "WrenbaseDirect/HealthReport.h"
#include "WrenbaseDirect/InstalledApp.h"
#include "WrenbaseDirect/SimulatorDevice.h"
#include "WrenbaseDirect/SimulatorError.h"
#include "WrenbaseDirect/SimulatorRuntime.h"
#include "WrenbaseDirect/SystemDataReport.h"
#include "WrenbaseDirect/VMDisk.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace WrenbaseDirect;
using namespace std::chrono_literals;

namespace {

const Wrenbase::Date someDate = Wrenbase::Date(1'700'000'000s);

// Only the last-use date varies between calls, so when two results differ, the date alone is the
// reason.
InstalledApp app(std::optional<Wrenbase::Date> lastUsed) {
    return InstalledApp{"com.example.Editor", "Editor", "/Applications/Editor.app", 4096, lastUsed, false};
}

} // namespace

TEST(InstalledAppTest, EqualityAndHashCoverTheLastUseDate) {
    EXPECT_EQ(app(std::nullopt), app(std::nullopt));
    EXPECT_NE(app(std::nullopt), app(someDate));
    // One nanosecond is enough to make two records differ, so dates must not be rounded before
    // they are compared.
    EXPECT_NE(app(someDate), app(someDate + 1ns));
    EXPECT_EQ(std::hash<InstalledApp>{}(app(someDate)), std::hash<InstalledApp>{}(app(someDate)));

    // The set merges two records only if their hashes match and they compare equal. Of the three
    // inserted, the two dated ones merge, which leaves 2.
    std::unordered_set<InstalledApp> apps = {app(std::nullopt), app(someDate), app(someDate)};
    EXPECT_EQ(apps.size(), 2u);
    EXPECT_EQ(app(someDate).id(), "/Applications/Editor.app");

    // bytes and lastUsed are left out on purpose: the checks below read their default values.
    InstalledApp defaults{
        .bundleID = "com.apple.Safari", .name = "Safari", .url = "/Applications/Safari.app", .isApple = true};
    EXPECT_EQ(defaults.bytes, 0);
    EXPECT_FALSE(defaults.lastUsed);
}

TEST(SimulatorRecordsTest, IdentityEqualityAndHashing) {
    SimulatorDevice phone{"A1", "iPhone 15", "iOS 17.2", true, true, someDate, 1000, std::nullopt};
    SimulatorDevice watch = phone;
    watch.udid = "B2";
    watch.pairedWith = "iPhone 15";
    EXPECT_EQ(phone.id(), "A1");
    EXPECT_NE(phone, watch);
    EXPECT_EQ((std::unordered_set<SimulatorDevice>{phone, watch, phone}.size()), 2u);

    SimulatorRuntime runtime{"com.apple.CoreSimulator.SimRuntime.iOS-17-2", "iOS 17.2", 7'000'000'000};
    EXPECT_FALSE(runtime.deletable);
    EXPECT_EQ(runtime.id(), "com.apple.CoreSimulator.SimRuntime.iOS-17-2");
    SimulatorRuntime used = runtime;
    used.lastUsed = someDate;
    EXPECT_NE(runtime, used);
    EXPECT_EQ((std::unordered_set<SimulatorRuntime>{runtime, used, used}.size()), 2u);

    EXPECT_EQ(SimulatorError({"A1", "B2"}), SimulatorError({"A1", "B2"}));
    // The order of the refused identifiers is part of the value: the same two identifiers swapped
    // make a different error.
    EXPECT_NE(SimulatorError({"A1", "B2"}), SimulatorError({"B2", "A1"}));
    EXPECT_TRUE(SimulatorError().refused.empty());
}

TEST(VMDiskTest, IdentifiedByItsPath) {
    VMDisk disk{"Lima: default", "/Users/me/.lima/default/diffdisk", 100, 50};
    EXPECT_EQ(disk.id(), "/Users/me/.lima/default/diffdisk");
    // The copy keeps its path, and so its id(), but not its size. Equality covers the sizes too,
    // so the set below holds both states of one disk.
    VMDisk grown = disk;
    grown.allocatedBytes = 60;
    EXPECT_NE(disk, grown);
    EXPECT_EQ((std::unordered_set<VMDisk>{disk, grown, disk}.size()), 2u);
}

TEST(DockerUsageTest, PartsAndReclaimableBytes) {
    std::vector<std::string_view> raws;
    // Going through the whole list checks the round trip from part to raw text and back, and that
    // volumes are the one part that can't be pruned.
    for (auto part : allDockerUsageParts) {
        raws.push_back(toRaw(part));
        EXPECT_EQ(dockerUsagePartFromRaw(toRaw(part)), part);
        EXPECT_EQ(canPrune(part), part != DockerUsage::Part::volumes);
    }
    EXPECT_EQ(raws, (std::vector<std::string_view>{"buildCache", "images", "containers", "volumes"}));
    // Raw names are matched with their letter case: "images" is a part, "Images" gives no value.
    EXPECT_FALSE(dockerUsagePartFromRaw("Images"));

    // Of the pair {500, 200}, the second number is the reclaimable one. A part with no entry, such
    // as volumes here, counts as 0 instead of failing.
    DockerUsage usage{{{DockerUsage::Part::images, {500, 200}}}};
    EXPECT_EQ(usage.reclaimable(DockerUsage::Part::images), 200);
    EXPECT_EQ(usage.reclaimable(DockerUsage::Part::volumes), 0);
    EXPECT_EQ(usage, (DockerUsage{{{DockerUsage::Part::images, {500, 200}}}}));
    EXPECT_NE(usage, DockerUsage{});
}

TEST(SystemDataReportTest, ComparesFieldByField) {
    SystemDataReport report;
    report.swapBytes = 1024;
    report.snapshots = {"com.apple.TimeMachine.2024-01-01-120000.local"};
    report.virtualMachines = {{"UTM", "/Users/me/Library/Containers/com.utmapp.UTM", 600'000'000}};
    SystemDataReport same = report;
    EXPECT_EQ(report, same);
    // The original never set this field. A zero written here makes the two differ, so an unset
    // amount must stay distinct from a measured zero.
    same.purgeableBytes = 0;
    EXPECT_NE(report, same);
    EXPECT_EQ(report.virtualMachines[0].id(), "/Users/me/Library/Containers/com.utmapp.UTM");
    EXPECT_EQ(SystemDataReport::prebootUpdateThreshold, 10'000'000'000);
}

TEST(HealthReportTest, BackupsCompareDatesOnlyWhenSetUp) {
    using Backup = HealthReport::Backup;
    EXPECT_EQ(Backup::last(someDate), Backup::last(someDate));
    EXPECT_NE(Backup::last(someDate), Backup::last(someDate + 1s));
    // Even a default-constructed date counts as a backup date. The state has to be compared along
    // with the date, or this value could pass for "not set up".
    EXPECT_NE(Backup::last(Wrenbase::Date{}), Backup::notSetUp());
    EXPECT_EQ(Backup::notSetUp(), Backup::notSetUp());
    EXPECT_NE(Backup::notSetUp(), Backup::unknown());

    HealthReport report{HealthReport::Smart::verified, Backup::last(someDate)};
    EXPECT_EQ(report, (HealthReport{HealthReport::Smart::verified, Backup::last(someDate)}));
    EXPECT_NE(report, (HealthReport{HealthReport::Smart::failing, Backup::last(someDate)}));
    EXPECT_EQ(HealthReport{}.smart, HealthReport::Smart::unknown);
    EXPECT_EQ(HealthReport{}.backup, Backup::unknown());
}
