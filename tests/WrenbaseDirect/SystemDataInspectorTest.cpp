/*
 * Checks how figures on swap, snapshots, purgeable space, simulators and virtual machine folders
 * are read and brought together in one report. The static helpers are first tried alone on small
 * inputs. Then inspect() runs with its sources pointed at fake tools, a written meminfo and a
 * temporary home, and these must be set before the call. For single figures such as swap or
 * preboot, an empty optional means the figure could not be had, which differs from a true zero.
 * Simulator totals fall back to zero and lists to empty.
 */
#include "WrenbaseDirect/SystemDataInspector.h"

#include "Platform/SwapUsage.h"
#include "Support/TempDir.h"
#include "WrenbaseDirect/FakeTool.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <limits>
#include <unistd.h>

using namespace WrenbaseDirect;
using TestSupport::FakeTool;
namespace fs = std::filesystem;

namespace {

// A file whose blocks are reserved without being written; false when the disk has no room for them.
bool reserved(const fs::path& path, off_t bytes) {
    // The file has to exist first, because the open below does not create it.
    TestSupport::writeFile(path, "");
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        return false;
    }
    // posix_fallocate returns its error number instead of setting errno, so zero is the only
    // success. The result is kept so that the descriptor is closed on either outcome.
    bool done = ::posix_fallocate(fd, 0, bytes) == 0;
    ::close(fd);
    return done;
}

// Holds a heading, a plain name, a name with spaces around it and a snapshot of another kind. Only
// the two TimeMachine names should come through, trimmed.
const char* snapshotList = "Snapshots for disk /:\n"
                           "com.apple.TimeMachine.2024-05-01-101010.local\n"
                           "  com.apple.TimeMachine.2024-05-02-101010.local  \n"
                           "com.apple.os.update-ABC\n";

} // namespace

TEST(SystemDataInspector, SnapshotDatesAndDeletion) {
    EXPECT_EQ(SystemDataInspector::snapshotDate("com.apple.TimeMachine.2024-05-01-101010.local"),
              "2024-05-01-101010");
    // A single letter among the digits makes the whole date unusable.
    EXPECT_EQ(SystemDataInspector::snapshotDate("com.apple.TimeMachine.2024-05-01-10a010.local"),
              std::nullopt);
    // The date is well formed here, but the name must begin with com.apple.TimeMachine.
    EXPECT_EQ(SystemDataInspector::snapshotDate("com.example.TimeMachine.2024-05-01-101010.local"),
              std::nullopt);
    EXPECT_EQ(SystemDataInspector::snapshotDate("com.apple.TimeMachine"), std::nullopt);
    // These are the Arabic-Indic digits for 2024, so digits outside ASCII are accepted. The number
    // of parts is not checked either, since a year and "05" are enough.
    EXPECT_EQ(SystemDataInspector::snapshotDate("com.apple.TimeMachine.\u0662\u0660\u0662\u0664-05.local"),
              "\u0662\u0660\u0662\u0664-05");

    TestSupport::TempDir dir;
    FakeTool tmutil(
        dir.path(), "tmutil",
        {{"deletelocalsnapshots 2024-05-01-101010", ""}, {"deletelocalsnapshots 2024-05-02-101010", "", 1}});
    // The last two names carry no usable date: one has letters in its place, and the other has a
    // date behind the wrong prefix.
    EXPECT_EQ(
        SystemDataInspector::deleteSnapshots({"com.apple.TimeMachine.2024-05-01-101010.local",
                                              "com.apple.TimeMachine.2024-05-02-101010.local",
                                              "com.apple.TimeMachine.bad.local", "other.2024-05-03-1.x.y"},
                                             tmutil.path),
        1);
    // The tool is given the date alone, not the full snapshot name, and names without a usable
    // date cause no call.
    EXPECT_EQ(tmutil.calls(), (std::vector<std::string>{"deletelocalsnapshots 2024-05-01-101010",
                                                        "deletelocalsnapshots 2024-05-02-101010"}));
    EXPECT_EQ(SystemDataInspector::deleteSnapshots({}, tmutil.path), 0);
}

TEST(SystemDataInspector, SwapAndPurgeableFigures) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "meminfo",
                           "MemTotal: 100 kB\nSwapTotal:     2048 kB\nSwapFree:       512 kB\n");
    // The file counts in units of 1024 bytes. Used swap is total less free: 2048 - 512 = 1536
    // units, or 1572864 bytes.
    EXPECT_EQ(Platform::readSwapUsage(dir / "meminfo"),
              (Platform::SwapUsage{2048 * 1024, 512 * 1024, 1536 * 1024}));
    EXPECT_EQ(SystemDataInspector::swapUsedBytes(dir / "meminfo"), 1536 * 1024);
    // A machine without swap has a known use of zero, unlike the unreadable and missing files
    // below, which give no figure.
    TestSupport::writeFile(dir / "noswap", "MemTotal: 100 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
    EXPECT_EQ(SystemDataInspector::swapUsedBytes(dir / "noswap"), 0);
    TestSupport::writeFile(dir / "broken", "SwapTotal: lots\nSwapFree: 1 kB\n");
    EXPECT_EQ(SystemDataInspector::swapUsedBytes(dir / "broken"), std::nullopt);
    EXPECT_EQ(SystemDataInspector::swapUsedBytes(dir / "missing"), std::nullopt);
    // Only the presence of a value is checked, because the amount depends on the machine running
    // the test.
    EXPECT_TRUE(SystemDataInspector::swapUsedBytes()); // the real figure

    // The figure is the third number less the second, held at zero: 30 - 40 would be negative,
    // while 55 - 40 gives 15 in the next check.
    EXPECT_EQ(SystemDataInspector::purgeableBytes(Platform::VolumeCapacity{100, 40, 30}), 0);
    EXPECT_EQ(SystemDataInspector::purgeableBytes(Platform::VolumeCapacity{100, 40, 55}), 15);
    EXPECT_EQ(SystemDataInspector::purgeableBytes(Platform::VolumeCapacity{100, 40, std::nullopt}),
              std::nullopt);
    // This system keeps no figure for important use.
    EXPECT_EQ(SystemDataInspector::purgeableBytes(fs::path("/")), std::nullopt);
}

TEST(SystemDataInspector, InspectsEveryPiece) {
    TestSupport::TempDir dir;
    auto home = dir / "home";
    // The sizes decide what is listed and where: 600 MB comes first, the two of 520 MB tie, and
    // 400 MB is too small to be listed. Reserving blocks gives the files real disk use without
    // writing 2 GB.
    if (!reserved(home / "Library/Group Containers/HUAQ24HBR6.dev.orbstack/data/a.img", 520'000'000) ||
        !reserved(home / ".orbstack/data/b.img", 600'000'000) ||
        !reserved(home / "Parallels/small.hdd", 400'000'000) ||
        !reserved(home / ".android/avd/pixel.img", 520'000'000)) {
        GTEST_SKIP() << "no room on this disk for about 2 GB of reserved blocks";
    }

    TestSupport::writeFile(dir / "Developer/usr/bin/simctl", "");
    ::chmod((dir / "Developer/usr/bin/simctl").c_str(), 0755);
    // The answer has no line break at its end here, and the path must be read correctly all the
    // same.
    FakeTool xcodeSelect(dir.path(), "xcode-select", {{"-p", (dir / "Developer").native()}});
    // The runtime sizes add up to 5 + 7 = 12, and two of the three devices are booted.
    FakeTool xcrun(
        dir.path(), "xcrun",
        {{"simctl runtime list -j",
          R"({"a": {"identifier": "x", "sizeBytes": 5}, "b": {"identifier": "y", "sizeBytes": 7}})"},
         {"simctl list pairs -j", "{}"},
         {"simctl list devices -j", R"({"devices": {"k.iOS-17-2": [
                        {"udid": "1", "name": "a", "state": "Booted"}, {"udid": "2", "name": "b", "state": "Shutdown"},
                        {"udid": "3", "name": "c", "state": "Booted"}]}})"}});
    FakeTool diskutil(dir.path(), "diskutil",
                      {{"info -plist /System/Volumes/Preboot",
                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CapacityInUse</key>"
                        "<integer>12000000000</integer></dict></plist>"}});
    FakeTool tmutil(dir.path(), "tmutil", {{"listlocalsnapshots /", snapshotList}});
    TestSupport::writeFile(dir / "meminfo", "SwapTotal: 10 kB\nSwapFree: 4 kB\n");

    SystemDataInspector inspector{home, Wrenbase::FileScanner{}, {}};
    // The order is the preboot tool, the snapshot tool, the swap file, the volume to measure and
    // the two simulator tools. Swapping two paths would still compile.
    inspector.sources = {diskutil.path, tmutil.path, dir / "meminfo", "/", {xcodeSelect.path, xcrun.path}};
    auto report = inspector.inspect();
    EXPECT_EQ(report.swapBytes, 6 * 1024);
    EXPECT_EQ(report.prebootBytes, 12'000'000'000);
    // The heading and the system update snapshot are gone, and the second name has lost its
    // spaces.
    EXPECT_EQ(report.snapshots, (std::vector<std::string>{"com.apple.TimeMachine.2024-05-01-101010.local",
                                                          "com.apple.TimeMachine.2024-05-02-101010.local"}));
    EXPECT_EQ(report.simulatorRuntimeBytes, 12);
    EXPECT_EQ(report.bootedSimulators, 2);
    EXPECT_EQ(report.purgeableBytes, std::nullopt);
    // The Parallels image of 400 MB is left out, so three of the four folders remain.
    ASSERT_EQ(report.virtualMachines.size(), 3u);
    EXPECT_EQ(report.virtualMachines[0].name, "OrbStack");
    EXPECT_EQ(report.virtualMachines[0].url, home / ".orbstack/data");
    EXPECT_EQ(report.virtualMachines[1].name, "OrbStack"); // equal sizes keep table order
    EXPECT_EQ(report.virtualMachines[1].url, home / "Library/Group Containers/HUAQ24HBR6.dev.orbstack/data");
    EXPECT_EQ(report.virtualMachines[2].name, "Android emulators");
    // Only a lower bound is checked, since a file system may allocate somewhat more than was asked
    // for.
    EXPECT_GT(report.virtualMachines[2].bytes, 500'000'000);

    // Without any tool every piece is empty and nothing fails.
    auto missing = (dir / "missing").native();
    // The home folder does not exist either, so the search for virtual machines has nothing to
    // walk.
    SystemDataInspector bare{dir / "nohome", Wrenbase::FileScanner{}, {}};
    bare.sources = {missing, missing, dir / "missing", "/", {missing, missing}};
    auto empty = bare.inspect();
    EXPECT_EQ(empty.prebootBytes, std::nullopt);
    EXPECT_TRUE(empty.snapshots.empty());
    EXPECT_EQ(empty.simulatorRuntimeBytes, 0);
    EXPECT_EQ(empty.bootedSimulators, 0);
    EXPECT_TRUE(empty.virtualMachines.empty());
    EXPECT_EQ(empty.swapBytes, std::nullopt);
}

TEST(SystemDataInspector, PrebootAnswers) {
    TestSupport::TempDir dir;
    // The exit code of 1 is enough to give no figure, whatever was printed.
    FakeTool failing(dir.path(), "diskutil", {{"info -plist /System/Volumes/Preboot", "<plist/>", 1}});
    EXPECT_EQ(SystemDataInspector::prebootBytes(failing.path), std::nullopt);
    // The tool succeeds here and the key is present, but a string is not converted to a number.
    FakeTool wrongType(dir.path(), "diskutil2",
                       {{"info -plist /System/Volumes/Preboot",
                         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CapacityInUse</key>"
                         "<string>12</string></dict></plist>"}});
    EXPECT_EQ(SystemDataInspector::prebootBytes(wrongType.path), std::nullopt);
}

// Runtime sizes as the tool reports them, summed without wrapping.
TEST(SystemDataInspector, RuntimeSizesSumWithoutWrapping) {
    struct Case {
        const char* name;
        const char* runtimes;
        std::int64_t total;
    };
    // The first row adds the largest 64-bit value to itself. In the second, 9223372036854775000 +
    // 5000 passes that limit by 4193. Both must stop at the limit, where a wrapped sum would turn
    // negative, and the last row shows that small sums are left exact.
    const Case table[] = {
        {"two at the top", R"({"a": {"identifier": "x", "sizeBytes": 9223372036854775807},
                               "b": {"identifier": "y", "sizeBytes": 9223372036854775807}})",
         std::numeric_limits<std::int64_t>::max()},
        {"near the top", R"({"a": {"identifier": "x", "sizeBytes": 9223372036854775000},
                             "b": {"identifier": "y", "sizeBytes": 5000}})",
         std::numeric_limits<std::int64_t>::max()},
        {"ordinary",
         R"({"a": {"identifier": "x", "sizeBytes": 5}, "b": {"identifier": "y", "sizeBytes": 7}})", 12},
    };
    for (const Case& c : table) {
        // A new folder for each row keeps the fake tools of one case from answering in the next.
        TestSupport::TempDir dir;
        TestSupport::writeFile(dir / "Developer/usr/bin/simctl", "");
        ::chmod((dir / "Developer/usr/bin/simctl").c_str(), 0755);
        FakeTool xcodeSelect(dir.path(), "xcode-select", {{"-p", (dir / "Developer").native()}});
        FakeTool xcrun(dir.path(), "xcrun",
                       {{"simctl runtime list -j", c.runtimes},
                        {"simctl list pairs -j", "{}"},
                        {"simctl list devices -j", R"({"devices": {}})"}});
        // The other sources lead nowhere, so the runtime total is the only figure under test.
        auto missing = (dir / "missing").native();
        SystemDataInspector inspector{dir / "home", Wrenbase::FileScanner{}, {}};
        inspector.sources = {missing, missing, dir / "missing", "/", {xcodeSelect.path, xcrun.path}};
        EXPECT_EQ(inspector.inspect().simulatorRuntimeBytes, c.total) << c.name;
    }
}
