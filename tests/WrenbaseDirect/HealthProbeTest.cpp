/*
 * Checks how HealthProbe turns property lists and tool answers into a report on the drive and the
 * last backup. Small helpers build the XML, which goes either straight to the reading functions or
 * into FakeTool scripts and a preferences file for probe. The drive's state comes from the disk
 * utility, with a callable as the second choice. The backup date needs both the backup utility's
 * answer and the preferences, and whatever cannot be read ends as unknown.
 */
#include "WrenbaseDirect/HealthProbe.h"

#include "Support/TempDir.h"
#include "WrenbaseDirect/FakeTool.h"

#include <gtest/gtest.h>

using namespace WrenbaseDirect;
using TestSupport::FakeTool;

namespace {

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

std::string smart(const std::string& status) {
    return plist("<dict><key>SMARTStatus</key><string>" + status + "</string></dict>");
}

// One empty entry is enough to count as a configured destination. This is the backup utility's
// answer, while preferences() below builds the preferences file with the same key.
const std::string destinations = plist("<dict><key>Destinations</key><array><dict/></array></dict>");

std::string preferences(const std::string& destinationsBody) {
    return plist("<dict><key>Destinations</key><array>" + destinationsBody + "</array></dict>");
}

// Uses timegm because the text is in UTC; mktime would read it as local time and shift the result
// by the machine's offset.
Wrenbase::Date date(const char* text) {
    std::tm tm{};
    strptime(text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

} // namespace

TEST(HealthProbe, ReadsAnswers) {
    EXPECT_EQ(HealthProbe::smartStatus(smart("Verified")), HealthReport::Smart::verified);
    EXPECT_EQ(HealthProbe::smartStatus(smart("Failing")), HealthReport::Smart::failing);
    // The status is compared exactly, letter case included, and any other word is unknown, not
    // failing.
    EXPECT_EQ(HealthProbe::smartStatus(smart("verified")), HealthReport::Smart::unknown);
    EXPECT_EQ(HealthProbe::smartStatus(smart("Not Supported")), HealthReport::Smart::unknown);
    // The key is there but holds a boolean, so the type of the value is checked as well.
    EXPECT_EQ(HealthProbe::smartStatus(plist("<dict><key>SMARTStatus</key><true/></dict>")),
              HealthReport::Smart::unknown);
    EXPECT_EQ(HealthProbe::smartStatus("garbage"), HealthReport::Smart::unknown);

    EXPECT_TRUE(HealthProbe::hasDestinations(destinations));
    EXPECT_FALSE(HealthProbe::hasDestinations(plist("<dict><key>Destinations</key><array/></dict>")));
    EXPECT_FALSE(HealthProbe::hasDestinations(plist("<array/>")));
    // Plain text in place of a property list means no destinations and raises no error.
    EXPECT_FALSE(HealthProbe::hasDestinations("No destinations configured."));

    // The newest date across all destinations wins, wherever it stands. 2024-05-01 would be the
    // latest, but its array also holds a string, so that whole array is dropped. That leaves
    // 2024-03-01 and 2024-01-01 from the first entry and 2024-04-01 from the last, which is the
    // answer.
    auto two =
        preferences("<dict><key>SnapshotDates</key><array><date>2024-03-01T10:00:00Z</date>"
                    "<date>2024-01-01T10:00:00Z</date></array></dict>"
                    "<dict/>"
                    "<dict><key>SnapshotDates</key><array/></dict>"
                    "<dict><key>SnapshotDates</key><array><date>2024-05-01T10:00:00Z</date>"
                    "<string>x</string></array></dict>"
                    "<dict><key>SnapshotDates</key><array><date>2024-04-01T10:00:00Z</date></array></dict>");
    EXPECT_EQ(HealthProbe::latestSnapshotDate(two), date("2024-04-01T10:00:00Z"));
    EXPECT_EQ(HealthProbe::latestSnapshotDate(preferences("<dict/><string>x</string>")), std::nullopt);
    EXPECT_EQ(HealthProbe::latestSnapshotDate(preferences("<dict/>")), std::nullopt);
}

TEST(HealthProbe, ProbesToolsAndPreferences) {
    TestSupport::TempDir dir;
    auto prefs = dir / "com.apple.TimeMachine.plist";
    TestSupport::writeFile(prefs, preferences("<dict><key>SnapshotDates</key><array>"
                                              "<date>2024-03-01T10:00:00Z</date></array></dict>"));
    FakeTool verified(dir.path(), "diskutil", {{"info -plist /", smart("Verified")}});
    // Prints a good answer but exits with 1, so the text must be disregarded.
    FakeTool failingDisk(dir.path(), "diskutil-fails", {{"info -plist /", smart("Verified"), 1}});
    FakeTool setUp(dir.path(), "tmutil", {{"destinationinfo -X", destinations}});
    FakeTool notSetUp(dir.path(), "tmutil-none", {{"destinationinfo -X", "No destinations configured.\n"}});
    FakeTool failing(dir.path(), "tmutil-fails", {{"destinationinfo -X", destinations, 2}});
    auto missing = (dir / "missing").native();

    // The sources are the disk utility, the backup utility and the preferences file, in that
    // order.
    auto report = HealthProbe::probe({verified.path, setUp.path, prefs});
    EXPECT_EQ(report.smart, HealthReport::Smart::verified);
    // The backup utility only tells that a destination exists; the date comes from the preferences
    // file.
    EXPECT_EQ(report.backup, HealthReport::Backup::last(date("2024-03-01T10:00:00Z")));
    EXPECT_EQ(verified.calls(), (std::vector<std::string>{"info -plist /"}));
    EXPECT_EQ(setUp.calls(), (std::vector<std::string>{"destinationinfo -X"}));

    report = HealthProbe::probe({failingDisk.path, notSetUp.path, prefs});
    EXPECT_EQ(report.smart, HealthReport::Smart::unknown);
    // The utility ran well and named no destination, which outweighs the date still held in the
    // preferences.
    EXPECT_EQ(report.backup, HealthReport::Backup::notSetUp());

    // A failing utility is unknown even though the preferences hold dates; a missing file is unknown too.
    EXPECT_EQ(HealthProbe::probe({missing, failing.path, prefs}).backup, HealthReport::Backup::unknown());
    // Here a destination is known but its dates cannot be read, so the result is unknown and not
    // "not set up".
    EXPECT_EQ(HealthProbe::probe({missing, setUp.path, missing}).backup, HealthReport::Backup::unknown());
    EXPECT_EQ(HealthProbe::probe({missing, missing, prefs}),
              (HealthReport{HealthReport::Smart::unknown, HealthReport::Backup::unknown()}));
}

TEST(HealthProbeDrive, DiskServiceValuesAsTable) {
    using Smart = HealthReport::Smart;
    using Warnings = std::vector<std::string>;
    struct Case {
        DriveSmart drive;
        Smart expected;
    };
    // The first three values are supported, enabled and failing, and the fourth is a list of
    // warnings. A drive with only the list is judged by it: an empty list is verified, any entry
    // is failing, and an absent list says nothing, as the last row shows.
    const std::vector<Case> cases = {
        {{true, true, false, std::nullopt}, Smart::verified},
        {{true, true, true, std::nullopt}, Smart::failing},
        {{true, false, true, std::nullopt}, Smart::unknown},        // not enabled: its answer means nothing
        {{false, true, false, std::nullopt}, Smart::unknown},       // not supported
        {{true, true, std::nullopt, std::nullopt}, Smart::unknown}, // never read
        {{std::nullopt, std::nullopt, std::nullopt, Warnings{}}, Smart::verified},
        {{std::nullopt, std::nullopt, std::nullopt, Warnings{"spare", "temperature"}}, Smart::failing},
        {{}, Smart::unknown},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(HealthProbe::driveSmartStatus(cases[i].drive), cases[i].expected) << "case " << i;
    }
}

TEST(HealthProbeDrive, DiskServiceAnswersOnlyWhereTheDiskUtilityCannot) {
    TestSupport::TempDir dir;
    FakeTool verified(dir.path(), "diskutil", {{"info -plist /", smart("Verified")}});
    const auto missing = (dir / "missing").native();
    // Captured by reference, so the count reaches the test even if the callable is copied along
    // with the sources.
    int asked = 0;
    HealthProbe::Sources sources{missing, missing, missing, [&asked]() -> std::optional<DriveSmart> {
                                     ++asked;
                                     return DriveSmart{true, true, true, std::nullopt};
                                 }};
    EXPECT_EQ(HealthProbe::probe(sources).smart, HealthReport::Smart::failing);
    // From here the two sources disagree: the utility says verified and the drive says failing.
    sources.diskutil = verified.path;
    EXPECT_EQ(HealthProbe::probe(sources).smart, HealthReport::Smart::verified);
    // Still 1 after two probes: the drive was asked only while the disk utility was missing.
    EXPECT_EQ(asked, 1);
    // No drive found: unknown, and the backups stay unknown.
    sources = {missing, missing, missing, [] { return std::optional<DriveSmart>{}; }};
    EXPECT_EQ(HealthProbe::probe(sources),
              (HealthReport{HealthReport::Smart::unknown, HealthReport::Backup::unknown()}));
}
