/*
 * Checks that the demo's made-up items carry the kind their icons are picked by. The cleanup
 * candidates are gathered into a map by file name and compared in two passes, while the files of
 * an app to uninstall are compared by position, since their order is part of what is expected.
 */
#include "Spacewren/Demo/DemoData.h"
#include "Spacewren/Demo/DemoDataExtras.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Spacewren;
using Wrenbase::FileKind;

// The demo's items exist nowhere on disk: each tells its row what it is, so its icon can show it.
TEST(DemoItemKinds, CandidatesAndAnAppsFilesSayWhetherTheyAreFoldersFilesOrApps) {
    const std::filesystem::path home = "/home/maren";
    std::map<std::string, std::optional<FileKind>> kinds;
    for (const auto& candidate : DemoData::demoCandidates(home, std::chrono::system_clock::now())) {
        kinds[candidate.url.filename().native()] = candidate.fileKind;
    }
    const std::map<std::string, FileKind> expected{
        {"com.spotify.client", FileKind::folder}, {"DiagnosticReports", FileKind::folder},
        {"iPhone16,2 18.4", FileKind::folder},    {"node_modules", FileKind::folder},
        {"Figma.dmg", FileKind::diskImage},       {"Xcode_26.4.xip", FileKind::archive},
        {"iphone-2024.zip", FileKind::archive},   {"Screen recording 2025-03-02.mov", FileKind::video},
    };
    // at() throws when a name is absent, so an item dropped from the demo fails here too.
    for (const auto& [name, kind] : expected) {
        EXPECT_EQ(kinds.at(name), kind) << name;
    }
    // This pass runs over what the demo returned: a candidate added without a kind fails even when
    // the table above does not list it.
    for (const auto& [name, kind] : kinds) {
        EXPECT_TRUE(kind.has_value()) << name;
    }

    const auto apps = DemoDataExtras::demoApps(std::chrono::system_clock::now());
    ASSERT_FALSE(apps.empty());
    const auto files = DemoDataExtras::demoUninstallCandidates(apps.front(), home);
    // Stops here on a wrong count, as the indexes up to 4 below would run past a shorter list.
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(files[0].url, apps.front().url);
    EXPECT_EQ(files[0].fileKind, FileKind::app);
    EXPECT_EQ(files[1].fileKind, FileKind::folder);
    EXPECT_EQ(files[2].fileKind, FileKind::folder);
    EXPECT_EQ(files[3].fileKind, FileKind::document);
    EXPECT_EQ(files[4].fileKind, FileKind::folder);
}
