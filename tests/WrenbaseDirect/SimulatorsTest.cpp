/*
 * Runs the simulator code against fixed JSON and fake tools that answer from a table of arguments
 * and log their calls. The decoding tests hand text straight to the parsers. The listing tests go
 * through two tools in turn: the developer-directory query settles whether the simulator tool is
 * there, and only then does the fake xcrun supply lists. Several expected values rest on gaps in
 * the shared JSON, such as an absent size or version, so an edit there can change more than one
 * test. The deletion and SDK tests name a query tool that does not exist, because those calls work
 * without it.
 */
#include "WrenbaseDirect/Simulators.h"

#include "Support/TempDir.h"
#include "WrenbaseDirect/FakeTool.h"
#include "WrenbaseDirect/SimulatorError.h"

#include <gtest/gtest.h>

using namespace WrenbaseDirect;
using TestSupport::FakeTool;

namespace {

// P1 and W1 share the size 100 and P3 has none, which gives the order 300, 100, 100, 0 when
// sorted. The last runtime has no devices and must add nothing to the four.
const char* deviceList = R"({"devices": {
  "com.apple.CoreSimulator.SimRuntime.iOS-17-2": [
    {"udid": "P1", "name": "iPhone 15", "state": "Booted", "isAvailable": true, "dataPathSize": 100,
     "lastUsedAt": "2024-05-01T10:20:30Z"},
    {"udid": "P2", "name": "iPhone SE", "state": "booted", "dataPathSize": 300,
     "lastBootedAt": "2024-05-02T00:00:00+02:00"},
    {"udid": "P3", "name": "iPad", "state": "Shutdown", "isAvailable": false,
     "lastUsedAt": "2024-05-01T10:20:30.5Z", "lastBootedAt": "2024-05-01T10:20:30Z"}
  ],
  "com.apple.CoreSimulator.SimRuntime.watchOS-10-2": [
    {"udid": "W1", "name": "Watch", "state": "Shutdown", "dataPathSize": 100}
  ],
  "com.apple.CoreSimulator.SimRuntime.xrOS-1-0": []
}})";

const char* pairList = R"({"pairs": {"X": {"watch": {"udid": "W1", "name": "Watch"},
                                          "phone": {"udid": "P1", "name": "iPhone 15"}}}})";

// B has a platform with no known name, and C lacks both version and size, so each takes a
// different path when its display name is put together.
const char* runtimeList = R"({
  "A": {"identifier": "R-ios", "version": "17.2", "platformIdentifier": "com.apple.platform.iphonesimulator",
        "sizeBytes": 7000000000, "lastUsedAt": "2024-05-01T10:20:30Z", "deletable": true},
  "B": {"identifier": "R-odd", "version": "1.0", "platformIdentifier": "com.example.other", "sizeBytes": 9},
  "C": {"identifier": "R-watch", "platformIdentifier": "com.apple.platform.watchsimulator"}
})";

// A developer folder that holds the simulator tool, and a developer-directory query that names it.
struct Xcode {
    // Must stay the first member: members are built in the order of declaration, and xcodeSelect
    // is made inside this folder.
    TestSupport::TempDir dir;
    FakeTool xcodeSelect;
    Xcode(bool withSimctl = true)
        : xcodeSelect(dir.path(), "xcode-select", {{"-p", (dir / "Developer").native() + "\n"}}) {
        if (withSimctl) {
            // Leaving this file out gives a developer folder that the query still names but that
            // has no simulator tool.
            TestSupport::writeFile(dir / "Developer/usr/bin/simctl", "#!/bin/sh\n");
            ::chmod((dir / "Developer/usr/bin/simctl").c_str(), 0755);
        }
    }
};

} // namespace

TEST(Simulators, DecodesDevicesAllOrNothing) {
    auto devices = Simulators::decodeDevices(deviceList);
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 4u);
    // Keyed by udid so that the checks do not depend on the order in which the decoder returns
    // devices.
    std::map<std::string, SimulatorDevice> byID;
    for (const auto& d : *devices) {
        byID[d.udid] = d;
    }
    EXPECT_TRUE(byID["P1"].isBooted);
    EXPECT_EQ(byID["P1"].runtime, "iOS 17.2");
    EXPECT_EQ(byID["P1"].lastUsed, parseISODate("2024-05-01T10:20:30Z"));
    EXPECT_FALSE(byID["P2"].isBooted); // "booted" is not "Booted"
    // P2 has no isAvailable key, and a missing key counts as available.
    EXPECT_TRUE(byID["P2"].isAvailable);
    // P2 has no lastUsedAt, so lastBootedAt is taken. Midnight on 2 May at +02:00 is 22:00 UTC on
    // 1 May.
    EXPECT_EQ(byID["P2"].lastUsed, parseISODate("2024-05-01T22:00:00Z"));
    EXPECT_FALSE(byID["P3"].isAvailable);
    // The fraction in "10:20:30.5Z" is what makes the date unreadable, although P3's lastBootedAt
    // would parse.
    EXPECT_EQ(byID["P3"].lastUsed, std::nullopt); // unreadable lastUsedAt does not fall back
    EXPECT_EQ(byID["W1"].runtime, "watchOS 10.2");
    EXPECT_EQ(byID["W1"].bytes, 100);

    std::string missingState = deviceList;
    // The long search text matches W1 alone, since P3's state is followed by isAvailable. The 20
    // characters removed are the state pair and its comma, so the text stays valid JSON and only
    // the missing key can make it fail.
    missingState.replace(missingState.find(R"("state": "Shutdown", "dataPathSize": 100)"), 20, "");
    EXPECT_EQ(Simulators::decodeDevices(missingState), std::nullopt);
    // A number is not turned into a string for udid, and one bad entry discards the whole list.
    EXPECT_EQ(Simulators::decodeDevices(R"({"devices": {"k": [{"udid": 1, "name": "x", "state": "y"}]}})"),
              std::nullopt);
    EXPECT_EQ(Simulators::decodeDevices("not json"), std::nullopt);
    // This is valid JSON, but the top level has to be an object.
    EXPECT_EQ(Simulators::decodeDevices("[]"), std::nullopt);
}

TEST(Simulators, RuntimeDisplayNamesAndDates) {
    EXPECT_EQ(runtimeDisplayName("com.apple.CoreSimulator.SimRuntime.iOS-17-2"), "iOS 17.2");
    EXPECT_EQ(runtimeDisplayName("com.apple.CoreSimulator.SimRuntime.xrOS-1-0"), "visionOS 1.0");
    // With no dash there is no version, yet the separating space stays.
    EXPECT_EQ(runtimeDisplayName("a.watchOS"), "watchOS ");
    // Text that yields no name comes back unchanged.
    EXPECT_EQ(runtimeDisplayName("..."), "...");
    EXPECT_EQ(parseISODate("2024-05-01"), std::nullopt);
    EXPECT_EQ(parseISODate(std::nullopt), std::nullopt);
    EXPECT_EQ(parseISODate("1970-01-01T00:01:00Z"), Wrenbase::Date(std::chrono::seconds(60)));
    // The offset is subtracted: 01:01 at +01:00 is 00:01 UTC, 60 seconds after the epoch.
    EXPECT_EQ(parseISODate("1970-01-01T01:01:00+01:00"), Wrenbase::Date(std::chrono::seconds(60)));
    // Dates beyond the clock's range are held at its ends instead of wrapping.
    struct Case {
        const char* text;
        Wrenbase::Date date;
    };
    using namespace std::chrono;
    // A signed 64-bit count of nanoseconds from 1970 ends at 23:47:16 on 2262-04-11 and begins at
    // 00:12:43 on 1677-09-21. Midnight on 11 April 2262 therefore fits and the next midnight does
    // not, while midnight on 21 September 1677 is already too early. The last row also has an
    // offset to apply to a date far below the range.
    const Case table[] = {
        {"9999-12-31T23:59:59Z", Wrenbase::Date::max()},
        {"2262-04-12T00:00:00Z", Wrenbase::Date::max()},
        {"2262-04-11T00:00:00Z", Wrenbase::Date(sys_days(year{2262} / April / 11))},
        {"1677-09-22T00:00:00Z", Wrenbase::Date(sys_days(year{1677} / September / 22))},
        {"1677-09-21T00:00:00Z", Wrenbase::Date::min()},
        {"0000-01-01T00:00:00-23:59", Wrenbase::Date::min()},
    };
    for (const Case& c : table) {
        EXPECT_EQ(parseISODate(c.text), c.date) << c.text;
    }
    EXPECT_EQ(platformName("com.apple.platform.appletvsimulator"), "tvOS");
    EXPECT_EQ(platformName("com.apple.platform.xrsimulator"), "visionOS");
    EXPECT_EQ(platformName("other"), std::nullopt);
}

TEST(Simulators, ListsDevicesWithPairingLargestFirst) {
    Xcode xcode;
    FakeTool xcrun(xcode.dir.path(), "xcrun",
                   {{"simctl list pairs -j", pairList}, {"simctl list devices -j", deviceList}});
    Simulators simulators{xcode.xcodeSelect.path, xcrun.path};
    auto devices = simulators.devices();
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].udid, "P2");
    // P1 and W1 tie at 100 bytes, so the size is checked here and not which of them comes first.
    EXPECT_EQ(devices[1].bytes, 100);
    EXPECT_EQ(devices[3].bytes, 0);
    // One pair entry works both ways: the watch gets the phone's name and the phone gets the
    // watch's.
    for (const auto& d : devices) {
        if (d.udid == "P1") {
            EXPECT_EQ(d.pairedWith, "Watch");
        } else if (d.udid == "W1") {
            EXPECT_EQ(d.pairedWith, "iPhone 15");
        } else {
            EXPECT_EQ(d.pairedWith, std::nullopt);
        }
    }
    // Each list is asked for once, the pairs before the devices.
    EXPECT_EQ(xcrun.calls(), (std::vector<std::string>{"simctl list pairs -j", "simctl list devices -j"}));

    // A pair list that fails to decode leaves every pairing empty; the devices are still listed.
    FakeTool badPairs(xcode.dir.path(), "xcrun2",
                      {{"simctl list pairs -j", "{"}, {"simctl list devices -j", deviceList}});
    auto unpaired = Simulators{xcode.xcodeSelect.path, badPairs.path}.devices();
    ASSERT_EQ(unpaired.size(), 4u);
    for (const auto& d : unpaired) {
        EXPECT_EQ(d.pairedWith, std::nullopt);
    }
}

TEST(Simulators, RuntimesAndAvailability) {
    Xcode xcode;
    FakeTool xcrun(xcode.dir.path(), "xcrun", {{"simctl runtime list -j", runtimeList}});
    auto runtimes = Simulators{xcode.xcodeSelect.path, xcrun.path}.runtimes();
    ASSERT_EQ(runtimes.size(), 3u);
    EXPECT_EQ(runtimes[0].identifier, "R-ios");
    EXPECT_EQ(runtimes[0].name, "iOS 17.2");
    EXPECT_TRUE(runtimes[0].deletable);
    EXPECT_EQ(runtimes[0].lastUsed, parseISODate("2024-05-01T10:20:30Z"));
    // An unknown platform adds nothing to the name, which leaves the bare version.
    EXPECT_EQ(runtimes[1].name, "1.0");
    // A missing deletable key counts as false, so a runtime is not taken as deletable unless the
    // tool says so.
    EXPECT_FALSE(runtimes[1].deletable);
    // Without a version the platform name stands alone, with no trailing space, unlike
    // runtimeDisplayName above.
    EXPECT_EQ(runtimes[2].name, "watchOS");
    EXPECT_EQ(runtimes[2].bytes, 0);

    // Command Line Tools only (no simulator tool), or no developer folder at all: nothing is run.
    Xcode toolsOnly(false);
    // This fake would answer if it were asked, so the empty results and the empty call log
    // together show that availability is checked first.
    FakeTool unused(toolsOnly.dir.path(), "xcrun", {{"simctl runtime list -j", runtimeList}});
    Simulators limited{toolsOnly.xcodeSelect.path, unused.path};
    EXPECT_FALSE(limited.isAvailable());
    EXPECT_TRUE(limited.runtimes().empty());
    EXPECT_TRUE(limited.devices().empty());
    Simulators absent{(toolsOnly.dir / "missing").native(), unused.path};
    EXPECT_FALSE(absent.isAvailable());
    EXPECT_TRUE(unused.calls().empty());
}

TEST(Simulators, DeletionsReportRefusals) {
    TestSupport::TempDir dir;
    // The third value of an entry is the exit code, so B and R are the refusals.
    FakeTool xcrun(dir.path(), "xcrun",
                   {{"simctl delete A", ""},
                    {"simctl delete B", "", 3},
                    {"simctl delete C", ""},
                    {"simctl runtime delete R", "", 1},
                    {"simctl runtime delete S", ""}});
    Simulators simulators{(dir / "none").native(), xcrun.path};
    try {
        // Each device gets a call of its own. The refusal of B does not keep C from being deleted,
        // and the error is thrown after the last call with the refused names in it.
        simulators.deleteDevices({"A", "B", "C"});
        FAIL() << "no error";
    } catch (const SimulatorError& error) {
        EXPECT_EQ(error.refused, (std::vector<std::string>{"B"}));
    }
    EXPECT_NO_THROW(simulators.deleteDevices({}));
    EXPECT_THROW(simulators.deleteRuntime("R"), SimulatorError);
    EXPECT_NO_THROW(simulators.deleteRuntime("S"));
    // The fake has no answer for this command and so fails, yet nothing is thrown: shutting down
    // is an attempt whose outcome is not reported here.
    simulators.shutdownAll();
    // The empty deletion above leaves no entry, which shows that it ran no tool.
    EXPECT_EQ(xcrun.calls(), (std::vector<std::string>{"simctl delete A", "simctl delete B",
                                                       "simctl delete C", "simctl runtime delete R",
                                                       "simctl runtime delete S", "simctl shutdown all"}));
}

TEST(Simulators, SDKVersionsLeaveFailingPlatformsOut) {
    TestSupport::TempDir dir;
    // The watch answer has a version but exits with 1, and the tv answer is blank after trimming.
    // Either is enough to leave a platform out, while " 2.4 \n" is trimmed and kept.
    FakeTool xcrun(dir.path(), "xcrun",
                   {{"--sdk iphonesimulator --show-sdk-version", "18.4\n"},
                    {"--sdk watchsimulator --show-sdk-version", "11.4", 1},
                    {"--sdk appletvsimulator --show-sdk-version", "  \n"},
                    {"--sdk xrsimulator --show-sdk-version", " 2.4 \n"}});
    Simulators simulators{(dir / "none").native(), xcrun.path};
    EXPECT_EQ(simulators.currentSDKVersions(), (std::set<std::string>{"iOS 18.4", "visionOS 2.4"}));
    FakeTool failing(dir.path(), "xcrun2", {});
    EXPECT_TRUE((Simulators{"", failing.path}.currentSDKVersions().empty()));
}

TEST(Simulators, AListThatCannotBeReadIsAbsentNotEmpty) {
    Xcode xcode;
    FakeTool broken(xcode.dir.path(), "xcrun",
                    {{"simctl list pairs -j", pairList}, {"simctl list devices -j", "{"}});
    Simulators simulators{xcode.xcodeSelect.path, broken.path};
    EXPECT_EQ(simulators.listedDevices(), std::nullopt);
    EXPECT_EQ(simulators.listedRuntimes(), std::nullopt); // the fake has no runtime list: it fails
    // devices() turns the unreadable list into an empty one, so a caller that must tell the two
    // apart needs listedDevices().
    EXPECT_TRUE(simulators.devices().empty());

    // No pair list is set here, so that query fails, and the device list still counts as read.
    FakeTool good(xcode.dir.path(), "xcrun2",
                  {{"simctl list devices -j", deviceList}, {"simctl runtime list -j", runtimeList}});
    Simulators working{xcode.xcodeSelect.path, good.path};
    EXPECT_EQ(working.listedDevices(), working.devices());
    EXPECT_EQ(working.listedRuntimes()->size(), 3u);

    // Without the tool the lists are empty, which is not a failure.
    Xcode toolsOnly(false);
    Simulators absent{toolsOnly.xcodeSelect.path, good.path};
    EXPECT_EQ(absent.listedDevices(), std::vector<SimulatorDevice>{});
    EXPECT_EQ(absent.listedRuntimes(), std::vector<SimulatorRuntime>{});
}

TEST(Simulators, ANulMakesAListUndecodable) {
    const std::string empty = R"({"devices": {}})";
    EXPECT_TRUE(Simulators::decodeDevices(empty));
    // The NUL is added as a one-character string because a plain literal would end at it. A parser
    // that stopped there would accept the valid JSON in front and miss the junk.
    EXPECT_EQ(Simulators::decodeDevices(empty + std::string(1, '\0') + "junk"), std::nullopt);
    EXPECT_EQ(Simulators::decodeRuntimes(R"({"runtimes": []})" + std::string(1, '\0')), std::nullopt);
}
