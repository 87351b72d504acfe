/*
 * Checks the engine's tool lists: simulators, system data, installed apps, device backups, cloud
 * files, attachments, virtual disks and container usage. Some operations change what later calls
 * return: deleting devices or runtimes and shutting simulators down also alter the system data
 * report. Others, such as deleting snapshots, evicting cloud files and pruning, wait and report
 * success but leave their lists as they were. Dates are set as ages before the launch, and the
 * shortened waits are checked against a lower bound. The last test shows how cancelling differs
 * between these operations.
 */
#include "Spacewren/Demo/DemoEngine.h"

#include "DemoTesting.h"

#include <QElapsedTimer>
#include <QFutureWatcher>

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Spacewren;
using namespace WrenbaseDirect;
using std::chrono::seconds;
using TestSupport::settled;
using TestSupport::timed;
using TestSupport::valueOf;
using TestSupport::waitUntil;
using Wrenbase::CleanupCandidate;
using Wrenbase::CloudFile;

namespace {

using Fixture = TestSupport::DemoFixture;

// Keeps the order of the list, so comparing the result also checks that a deletion does not
// reorder the rest.
std::vector<std::string> udids(const std::vector<SimulatorDevice>& devices) {
    std::vector<std::string> ids;
    for (const auto& device : devices) {
        ids.push_back(device.udid);
    }
    return ids;
}

std::vector<std::string> identifiers(const std::vector<SimulatorRuntime>& runtimes) {
    std::vector<std::string> ids;
    for (const auto& runtime : runtimes) {
        ids.push_back(runtime.identifier);
    }
    return ids;
}

} // namespace

TEST(DemoEngineTools, SimulatorsStartWithFourDevicesAndThreeRuntimes) {
    Fixture f;
    // Moved after the fixture has built its engine. A list that worked out its dates on each call
    // would be 1,000 s off below.
    f.clock = TestSupport::demoLaunch + seconds(1000); // the lists keep the ages of the engine's creation
    const auto devices = valueOf(f.engine.simulatorDevices());
    ASSERT_EQ(devices.size(), 4u);
    // The ages are one hour for D1, 41 days for D2 and 200 days for D3; D4 has no date at all.
    EXPECT_EQ(devices[0],
              (SimulatorDevice{"D1", "iPhone 17 Pro", "iOS 27.0", true, true,
                               TestSupport::demoLaunch - seconds(3'600), 4'700'000'000, std::nullopt}));
    EXPECT_EQ(devices[1],
              (SimulatorDevice{"D2", "iPad Pro 13-inch (M5)", "iOS 27.0", false, true,
                               TestSupport::demoLaunch - seconds(3'542'400), 2'300'000'000, std::nullopt}));
    EXPECT_EQ(devices[2],
              (SimulatorDevice{"D3", "iPhone 16", "iOS 18.4", false, false,
                               TestSupport::demoLaunch - seconds(17'280'000), 1'600'000'000, std::nullopt}));
    EXPECT_EQ(devices[3], (SimulatorDevice{"D4", "Apple Watch Series 11", "watchOS 12.0", false, true,
                                           std::nullopt, 400'000'000, std::nullopt}));
    const auto runtimes = valueOf(f.engine.simulatorRuntimes());
    EXPECT_EQ(runtimes,
              (std::vector<SimulatorRuntime>{
                  {"R1", "iOS 27.0", 8'067'000'161, TestSupport::demoLaunch - seconds(3'600), true},
                  {"R2", "iOS 18.4", 7'400'000'000, TestSupport::demoLaunch - seconds(18'144'000), true},
                  {"R3", "watchOS 12.0", 3'900'000'000, std::nullopt, true},
              }));
    EXPECT_TRUE(valueOf(f.engine.simulatorsAvailable()));
    // iOS 18.4 has a runtime, R2, but no SDK, so the two lists must not be taken for one another.
    EXPECT_EQ(valueOf(f.engine.simulatorSDKVersions()), (std::set<std::string>{"iOS 27.0", "watchOS 12.0"}));
}

TEST(DemoEngineTools, SystemDataReportFollowsTheSimulators) {
    Fixture f;
    auto report = valueOf(f.engine.systemDataReport());
    EXPECT_EQ(report.swapBytes, 7'800'000'000);
    EXPECT_EQ(report.prebootBytes, 18'900'000'000);
    EXPECT_EQ(report.purgeableBytes, 11'400'000'000);
    EXPECT_EQ(report.snapshots, (std::vector<std::string>{"com.apple.TimeMachine.2026-11-13-221004.local",
                                                          "com.apple.TimeMachine.2026-11-14-091512.local"}));
    // The sum of the three runtimes: 8,067,000,161 + 7,400,000,000 + 3,900,000,000. The uneven
    // last digits would reveal rounding.
    EXPECT_EQ(report.simulatorRuntimeBytes, 19'367'000'161);
    // Counted from the device list, where D1 alone is booted at the start.
    EXPECT_EQ(report.bootedSimulators, 1);
    EXPECT_EQ(report.virtualMachines, (std::vector<SystemDataReport::VirtualMachine>{
                                          {"OrbStack", "/Users/maren/.orbstack/data", 6'200'000'000}}));

    // Deleting D1 and D3 keeps D2 and D4 in order; the report counts no booted device any more.
    auto [deleted, ms] = timed<void>([&] { return f.engine.deleteSimulators({"D1", "D3"}); });
    EXPECT_GE(ms, 60);
    EXPECT_EQ(udids(valueOf(f.engine.simulatorDevices())), (std::vector<std::string>{"D2", "D4"}));
    // D1 was the booted one, so the count falls to 0 with its deletion.
    EXPECT_EQ(valueOf(f.engine.systemDataReport()).bootedSimulators, 0);

    // An unknown udid still waits and changes nothing.
    auto [unknown, unknownMs] = timed<void>([&] { return f.engine.deleteSimulators({"D9"}); });
    // The wait does not depend on whether anything matches, so an unknown id cannot be told from a
    // known one by the time taken.
    EXPECT_GE(unknownMs, 60);
    EXPECT_EQ(udids(valueOf(f.engine.simulatorDevices())), (std::vector<std::string>{"D2", "D4"}));

    // Deleting R2 lowers the runtime bytes to the byte.
    auto [runtime, runtimeMs] = timed<void>([&] { return f.engine.deleteSimulatorRuntime("R2"); });
    EXPECT_GE(runtimeMs, 60);
    EXPECT_EQ(identifiers(valueOf(f.engine.simulatorRuntimes())), (std::vector<std::string>{"R1", "R3"}));
    // 19,367,000,161 - 7,400,000,000 for R2.
    EXPECT_EQ(valueOf(f.engine.systemDataReport()).simulatorRuntimeBytes, 11'967'000'161);

    // Deleting both snapshots reports two and lists both again.
    const std::vector<std::string> snapshots = report.snapshots;
    auto [snapshotCount, snapshotMs] = timed<int>([&] { return f.engine.deleteLocalSnapshots(snapshots); });
    EXPECT_GE(snapshotMs, 50);
    EXPECT_EQ(snapshotCount.result(), 2);
    // The count of 2 is what the caller gets; the next report still names both snapshots, so a
    // repeated deletion has something to work on.
    EXPECT_EQ(valueOf(f.engine.systemDataReport()).snapshots, snapshots);
}

TEST(DemoEngineTools, ShuttingDownTurnsEveryDeviceOffAtOnce) {
    Fixture f;
    auto shutdown = f.engine.shutdownSimulators();
    // Checked before the event loop can turn, which shows that shutting down has no wait, unlike
    // the deletions.
    EXPECT_TRUE(shutdown.isFinished());
    for (const auto& device : valueOf(f.engine.simulatorDevices())) {
        EXPECT_FALSE(device.isBooted) << device.udid;
    }
    EXPECT_EQ(valueOf(f.engine.systemDataReport()).bootedSimulators, 0);
    // The devices are switched off, not removed.
    EXPECT_EQ(valueOf(f.engine.simulatorDevices()).size(), 4u);
}

TEST(DemoEngineTools, InstalledAppsAndTheirUninstallCandidates) {
    Fixture f;
    const auto apps = valueOf(f.engine.installedApps());
    ASSERT_EQ(apps.size(), 5u);
    // Only the parts that differ between the apps; the path is put together from the name, and the
    // days are turned into a date before the launch.
    struct Row {
        std::string bundleID, name;
        std::int64_t bytes, days;
    };
    const std::vector<Row> rows{{"com.figma.Desktop", "Figma", 612'000'000, 72},
                                {"com.spotify.client", "Spotify", 398'000'000, 38},
                                {"com.tinyspeck.slackmacgap", "Slack", 520'000'000, 70},
                                {"org.videolan.vlc", "VLC", 182'000'000, 2},
                                {"com.raycast.macos", "Raycast", 141'000'000, 51}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(apps[i], (InstalledApp{rows[i].bundleID, rows[i].name,
                                         "/Applications/" + rows[i].name + ".app", rows[i].bytes,
                                         TestSupport::demoLaunch - seconds(rows[i].days * 86'400), false}));
    }

    // Slack, whose name and bundle id differ, so the paths below show which of the two each folder
    // uses.
    const auto candidates = valueOf(f.engine.uninstallCandidates(apps[2]));
    ASSERT_EQ(candidates.size(), 5u);
    // The app itself comes first with its full size. Application Support goes by the app's name;
    // the caches, preferences and saved state go by the bundle id.
    const std::vector<std::pair<std::string, std::int64_t>> expected{
        {"/Applications/Slack.app", 520'000'000},
        {"/Users/maren/Library/Application Support/Slack", 90'000'000},
        {"/Users/maren/Library/Caches/com.tinyspeck.slackmacgap", 45'000'000},
        {"/Users/maren/Library/Preferences/com.tinyspeck.slackmacgap.plist", 30'000'000},
        {"/Users/maren/Library/Saved Application State/com.tinyspeck.slackmacgap.savedState", 22'500'000},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CleanupCandidate& c = candidates[i];
        EXPECT_EQ(c.url, expected[i].first);
        EXPECT_EQ(c.bytes, expected[i].second);
        EXPECT_EQ(c.kind, Wrenbase::CleanupKind::appLeftovers);
        EXPECT_EQ(c.cost, Wrenbase::RebuildCost::irreversible);
        EXPECT_EQ(c.ownerBundleID, "com.tinyspeck.slackmacgap");
        // Leftovers are preselected despite their irreversible cost, because the user has already
        // chosen to uninstall this app.
        EXPECT_TRUE(c.preselected);
        EXPECT_FALSE(c.lastUsed || c.title);
        EXPECT_TRUE(c.companions.empty());
    }
}

TEST(DemoEngineTools, BackupsCloudFilesAttachmentsAndDisks) {
    Fixture f;
    const auto backups = valueOf(f.engine.deviceBackups());
    ASSERT_EQ(backups.size(), 3u);
    // 259,200 s is three days; the second backup's 55,296,000 s is 640 days.
    EXPECT_EQ(backups[0], (Wrenbase::DeviceBackup{
                              "/Users/maren/Library/Application Support/MobileSync/Backup/00008140-A1",
                              "Maren's iPhone", "iPhone18,1", TestSupport::demoLaunch - seconds(259'200),
                              true, 61'200'000'000, std::nullopt}));
    EXPECT_EQ(backups[1].deviceName, "Old iPhone 12");
    EXPECT_TRUE(backups[1].productType.has_value());
    EXPECT_EQ(backups[1].lastBackup, TestSupport::demoLaunch - seconds(55'296'000));
    EXPECT_FALSE(backups[1].isEncrypted);
    EXPECT_EQ(backups[1].bytes, 38'400'000'000);
    EXPECT_EQ(backups[2].productType, "iPad13,16");
    EXPECT_EQ(backups[2].bytes, 14'900'000'000);

    const auto cloud = valueOf(f.engine.iCloudDownloads());
    const std::string drive = "/Users/maren/Library/Mobile Documents/com~apple~CloudDocs/";
    EXPECT_EQ(cloud, (std::vector<CloudFile>{
                         {drive + "Videos/Wedding 4K.mov", 18'200'000'000,
                          TestSupport::demoLaunch - seconds(400 * 86'400)},
                         {drive + "Archive/Photos 2019.zip", 9'600'000'000,
                          TestSupport::demoLaunch - seconds(900 * 86'400)},
                         {drive + "Design/Brand assets.sketch", 2'400'000'000,
                          TestSupport::demoLaunch - seconds(120 * 86'400)},
                         {drive + "Work/Q3 recording.m4a", 1'100'000'000,
                          TestSupport::demoLaunch - seconds(60 * 86'400)},
                     }));
    // Takes the first and the last file, which are not neighbours, so the sum shows that the
    // passed files are counted and not a stretch of the list.
    auto [evicted, ms] = timed<std::int64_t>([&] {
        return f.engine.evictICloudDownloads({cloud[0], cloud[3]});
    });
    EXPECT_GE(ms, 50);
    // 18,200,000,000 + 1,100,000,000.
    EXPECT_EQ(evicted.result(), 19'300'000'000);
    // Evicting reports the bytes but keeps the list, so the same files can be evicted again.
    EXPECT_EQ(valueOf(f.engine.iCloudDownloads()), cloud);
    EXPECT_EQ(valueOf(f.engine.history(100)).size(), 11u); // nothing logged

    // Attachments share the cloud files' type but carry no date, so code that sorts or filters by
    // it has to cope with an empty one.
    EXPECT_EQ(
        valueOf(f.engine.mailAttachments()),
        (std::vector<CloudFile>{
            {"/Users/maren/Library/Messages/Attachments/4a/10/IMG_8812.MOV", 1'800'000'000, std::nullopt},
            {"/Users/maren/Library/Messages/Attachments/9c/02/Trip.zip", 900'000'000, std::nullopt},
            {"/Users/maren/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/Contract scan.pdf",
             300'000'000, std::nullopt},
        }));
    // The two figures of a disk must not be swapped: OrbStack's first one, 8,000,000,000,000, is
    // larger than the whole demo volume of 512,000,000,000, whereas its second one fits.
    EXPECT_EQ(
        valueOf(f.engine.vmDisks()),
        (std::vector<VMDisk>{
            {"OrbStack", "/Users/maren/Library/Group Containers/HUAQ24HBR6.dev.orbstack/data/data.img",
             8'000'000'000'000, 21'700'000'000},
            {"Docker Desktop", "/Users/maren/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw",
             64'000'000'000, 14'300'000'000},
        }));
    EXPECT_EQ(valueOf(f.engine.healthReport()),
              (HealthReport{HealthReport::Smart::verified,
                            HealthReport::Backup::last(TestSupport::demoLaunch - seconds(172'800))}));
}

TEST(DemoEngineTools, ContainerUsageIsNeverEmptyAndPruningLeavesIt) {
    Fixture f;
    const auto usage = valueOf(f.engine.dockerUsage());
    // A fatal check, because the lines below read through the optional.
    ASSERT_TRUE(usage.has_value());
    // In each pair the second figure is smaller than the first: of 11,400,000,000 for images,
    // 6,800,000,000.
    EXPECT_EQ(usage->lines, (std::map<DockerUsage::Part, DockerUsage::Line>{
                                {DockerUsage::Part::images, {11'400'000'000, 6'800'000'000}},
                                {DockerUsage::Part::buildCache, {3'900'000'000, 3'200'000'000}},
                                {DockerUsage::Part::containers, {900'000'000, 640'000'000}},
                                {DockerUsage::Part::volumes, {2'600'000'000, 1'100'000'000}},
                            }));
    for (DockerUsage::Part part : allDockerUsageParts) {
        auto [pruned, ms] = timed<bool>([&] { return f.engine.dockerPrune(part); });
        EXPECT_GE(ms, 70) << toRaw(part);
        EXPECT_TRUE(pruned.result()) << toRaw(part);
    }
    // Pruning has reported success for each part, yet the usage is the same as before, so the demo
    // can be repeated.
    EXPECT_EQ(valueOf(f.engine.dockerUsage()), usage);
}

TEST(DemoEngineTools, CancelledRuntimeDeletionChangesNothingOtherWaitsGoOn) {
    // Its clock is used by the engine below, which must therefore be destroyed first.
    Fixture f;
    DemoEngine slow(TestSupport::demoHome, 1000, [&f] { return f.clock; });
    auto deleting = slow.deleteSimulatorRuntime("R1");
    deleting.cancel();
    settled(deleting);
    // R1 is still there, because the runtime is taken out after the wait and not before it.
    EXPECT_EQ(valueOf(slow.simulatorRuntimes()).size(), 3u);

    // Cancelling these ends the wait at once; the work itself is done.
    auto snapshots = slow.deleteLocalSnapshots({"a"});
    auto evicting = slow.evictICloudDownloads({});
    auto pruning = slow.dockerPrune(DockerUsage::Part::images);
    // The three are started together and cancelled before one of them is waited for, so none can
    // finish by itself in the meantime.
    snapshots.cancel();
    evicting.cancel();
    pruning.cancel();
    settled(snapshots);
    settled(evicting);
    settled(pruning);
    // Cancelled futures hold no usable result, so the test asks for their state and does not read
    // a value.
    EXPECT_TRUE(snapshots.isCanceled() && evicting.isCanceled() && pruning.isCanceled());
}
