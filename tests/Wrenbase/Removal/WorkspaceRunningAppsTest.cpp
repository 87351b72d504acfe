/*
 * Checks how running applications are found from a process table laid out like Linux's /proc.
 * FakeTable builds the numbered process folders and the application bundles in a temporary folder,
 * and the tests pass that table both to WorkspaceRunningApps, which yields a set of bundle
 * identifiers, and to Platform::runningApplications, which yields one entry per process. The path
 * behind a process's "exe" link leads to the bundle, and the bundle's Info.plist to the
 * identifier.
 */
#include "Wrenbase/Removal/WorkspaceRunningApps.h"
#include "Platform/RunningApplications.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <plist/plist.h>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

std::string infoPlist(const std::string& identifier) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>" +
           identifier + "</string></dict></plist>\n";
}

// Converts through libplist, which allocates the output buffer. The bytes are copied with their
// explicit length, since binary data may contain zeros, and only then is the buffer given back.
std::string binaryPlist(const std::string& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    std::string bytes(bin, length);
    plist_to_bin_free(bin);
    return bytes;
}

// A stand-in process table: one folder per process with an "exe" link to what it runs.
struct FakeTable {
    // Must stay the first member: `table` and `apps` are initialised from it, in declaration
    // order.
    TempDir dir;
    fs::path table = dir / "proc";
    fs::path apps = dir / "Applications";

    // Without an executable the folder gets no "exe" link at all. The link's target is not
    // checked, so it may be relative or name a file that does not exist.
    void process(int pid, const std::optional<fs::path>& executable) {
        fs::create_directories(table / std::to_string(pid));
        if (executable) {
            fs::create_symlink(*executable, table / std::to_string(pid) / "exe");
        }
    }
    // Returns the path of the executable to link a process to. Without a plist the bundle has no
    // Info.plist, and a bundle may be placed inside another one.
    fs::path app(const fs::path& bundle, const std::optional<std::string>& plist, const std::string& name) {
        fs::path executable = bundle / "Contents/MacOS" / name;
        writeFile(executable, "#!/bin/sh\n");
        if (plist) {
            writeFile(bundle / "Contents/Info.plist", *plist);
        }
        return executable;
    }
};

} // namespace

TEST(WorkspaceRunningApps, BundleIdentifiersOfProcessesInsideApplications) {
    FakeTable fake;
    auto editor = fake.app(fake.apps / "Editor.app", infoPlist("com.example.Editor"), "Editor");
    // Nested in Editor.app and described by a binary plist: the innermost bundle has to win, and
    // both plist formats have to be read.
    auto helper = fake.app(fake.apps / "Editor.app/Contents/Frameworks/Editor Helper.app",
                           binaryPlist(infoPlist("com.example.Editor.helper")), "Editor Helper");
    auto nameless = fake.app(fake.apps / "Nameless.app", std::nullopt, "Nameless");
    auto broken = fake.app(fake.apps / "Broken.app", "not a plist", "Broken");
    auto upper = fake.app(fake.apps / "Upper.app", infoPlist("COM.Example.Upper"), "Upper");
    auto replaced = fake.app(fake.apps / "Replaced.app", infoPlist("com.example.Replaced"), "Replaced");
    writeFile(fake.dir / "bin/tool", "x");

    fake.process(100, editor);
    fake.process(101, editor); // a second instance: one identifier
    fake.process(102, helper);
    fake.process(103, nameless);
    fake.process(104, broken);
    fake.process(105, upper);
    fake.process(106, fake.dir / "bin/tool");
    fake.process(107, std::nullopt); // not ours to inspect, or gone
    // Linux appends " (deleted)" to the link's target once the running file has been unlinked, as
    // happens when an application is updated in place. The bundle must still be found.
    fake.process(108, fs::path(replaced.native() + " (deleted)"));
    fake.process(109, fs::path("relative/Thing.app/Contents/MacOS/Thing"));
    fake.process(110, fake.apps / "Folder.app"); // the executable's own name is not its bundle

    EXPECT_EQ(WorkspaceRunningApps(fake.table).runningBundleIDs(),
              (std::set<std::string>{"com.example.Editor", "com.example.Editor.helper", "COM.Example.Upper",
                                     "com.example.Replaced"}));

    auto apps = Platform::runningApplications(fake.table);
    std::map<pid_t, Platform::RunningApplication> byPid;
    for (const auto& app : apps) {
        byPid[app.processIdentifier] = app;
    }
    // Processes 100 to 105 and 108 count. 106 lies in no bundle, 107 has no link, 109 is relative
    // and 110 has no bundle above its executable. 103 and 104 are listed without an identifier, so
    // they are missing from the set above.
    EXPECT_EQ(byPid.size(), 7u);
    EXPECT_EQ(byPid[102].bundleURL, fake.apps / "Editor.app/Contents/Frameworks/Editor Helper.app");
    EXPECT_FALSE(byPid[103].bundleIdentifier);
    EXPECT_FALSE(byPid[104].bundleIdentifier);
    EXPECT_EQ(byPid[108].bundleURL, fake.apps / "Replaced.app");
}

TEST(WorkspaceRunningApps, OtherUsersProcessesAreNotListed) {
    // Only root may give a folder to another user.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs to hand a process folder to another user";
    }
    FakeTable fake;
    auto mine = fake.app(fake.apps / "Mine.app", infoPlist("com.example.Mine"), "Mine");
    auto theirs = fake.app(fake.apps / "Theirs.app", infoPlist("com.example.Theirs"), "Theirs");
    fake.process(200, mine);
    fake.process(201, theirs);
    // Just the process folder changes hands; the link in it and the bundle keep their owner. So it
    // is the folder's owner that decides whether a process is listed.
    ASSERT_EQ(::lchown((fake.table / "201").c_str(), 65534, 65534), 0);
    EXPECT_EQ(WorkspaceRunningApps(fake.table).runningBundleIDs(), std::set<std::string>{"com.example.Mine"});
}

TEST(WorkspaceRunningApps, UnreadableTableMeansNone) {
    TempDir dir;
    // A table that cannot be opened gives an empty result, not an exception.
    EXPECT_TRUE(WorkspaceRunningApps(dir / "missing").runningBundleIDs().empty());
    EXPECT_TRUE(Platform::runningApplications(dir / "missing").empty());
    // The live table: this test runs from no application bundle.
    EXPECT_NO_THROW(WorkspaceRunningApps().runningBundleIDs());
}
