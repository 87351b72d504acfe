/*
 * Checks which Library entries an uninstaller proposes as leftovers of applications that are gone.
 * Each test builds a throwaway home and application roots in a temporary folder, ages the entries
 * past the idle limit, and compares what `orphans` returns with the entries that should survive
 * its filters. An entry has to be old enough, hold data, be named like an identifier and match
 * nothing installed, running or registered. The other tests cover the cases that withhold
 * proposals: a bundle that cannot be read, a requested stop, and an entry the current user cannot
 * look into.
 */
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"
#include "Wrenbase/Scan/FileStamp.h"
#include "WrenbaseDirect/BundleFixtures.h"
#include "WrenbaseDirect/Uninstaller.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;
using Wrenbase::CleanupCandidate;
using Wrenbase::Date;
using WrenbaseDirect::AppRegistry;
using WrenbaseDirect::Uninstaller;
namespace fs = std::filesystem;

namespace {

// Read once at start-up, so both dates below are measured from the same moment. It has to stay
// above them, because constants of one source file are initialised in the order they are written.
const Date now = std::chrono::system_clock::now();
// The two ages stand one day either side of 30 days: an entry idle for 31 days is proposed, one
// changed 29 days ago is not.
const Date orphanUntouched = now - std::chrono::hours(24 * 31);
const Date touched = now - std::chrono::hours(24 * 29);

// A Library entry last changed at `date`: a folder holding a file, or a file when `asFile`.
void leftover(const fs::path& path, Date date = orphanUntouched, bool asFile = false,
              std::size_t size = 5'000) {
    // In both branches the date is set after the content is written, since writing would make the
    // entry fresh again.
    if (asFile) {
        writeFileOfSize(path, size);
        setModified(path, date);
    } else {
        writeFileOfSize(path / "data", size);
        setModifiedTree(path, date);
    }
}

// Keeps the order and any duplicates of the candidates, so comparing the result also checks the
// sorting. A candidate without an owner shows up as "(none)" instead of vanishing from the list.
std::vector<std::string> owners(const std::vector<CleanupCandidate>& candidates) {
    std::vector<std::string> names;
    for (const CleanupCandidate& candidate : candidates) {
        names.push_back(candidate.ownerBundleID.value_or("(none)"));
    }
    return names;
}

} // namespace

TEST(Orphans, ProposesIdleEntriesOfApplicationsThatAreGone) {
    TempDir dir;
    TempDir outside;
    const fs::path home = dir / "home";
    const fs::path library = home / "Library";
    writeApp(dir / "Applications/Editor.app", "com.example.editor");
    // Makes `com.example.app` the beginning of an installed identifier without being installed
    // itself; the cache of that name below must not be proposed.
    writeApp(dir / "Caskroom/pro/1.0/Pro.app", "com.example.app.pro");
    writeApp(dir / "System/Applications/Utilities/Tool.app", "com.vendor.tool");
    // A readable plist that names no identifier. It contributes nothing to the installed set, and
    // the search still goes on.
    writeStringPlist(dir / "Applications/NoID.app/Contents/Info.plist", {{"CFBundleName", "No ID"}});

    // Of the names in this list, `com.example.gone` and `com.example.editorial` are the two to be
    // proposed. The second begins with the installed `com.example.editor`, but "ial" is neither a
    // separated part nor a helper ending such as "xpc", so it counts as a different application.
    const fs::path caches = library / "Caches";
    for (const char* name : {
             "com.example.gone",
             "com.example.editorial",
             "com.example.editor.helper", // a helper of an installed application
             "com.example.editor-agent",  //
             "com.example.editorxpc",     //
             "COM.EXAMPLE.EDITOR",        // an installed identifier in other letter case
             "com.example",               // part of an installed identifier, and too short
             "com.example.app",           // part of an installed identifier
             "com.vendor.tool.daemon",    // installed in an identifier root
             "com.example.sshkeys",       // excluded words and prefixes
             "com.example.myvpn",         //
             "com.apple.Safari",          //
             "org.cups.printers",         //
             "com.native-instrumentsx.a", //
             "Homebrew",                  // not shaped like an identifier
             "com.example.my_app",        //
             "com.ex\xC3\xA4mple.accent", //
             "com.example.registered",    // known to the system
             "com.example.running",       // runs from outside every root
         }) {
        leftover(caches / name);
    }
    // From here on, entries that fail for reasons other than their name: one too recent, one empty
    // file, and a link to an old, filled folder outside the home.
    leftover(caches / "com.example.recent", touched);
    leftover(caches / "com.example.empty", orphanUntouched, true, 0);
    leftover(outside / "target");
    fs::create_directory_symlink(outside / "target", caches / "com.example.link");
    // Folders other than Caches, where the owner may be the name without its ending:
    // `com.example.gone2.savedState` belongs to `com.example.gone2`, and
    // `com.example.cookie.binarycookies` to `com.example.cookie`. In Saved Application State a
    // name lacking the ending is left out.
    leftover(library / "Logs/com.example.gonelog", orphanUntouched, true);
    leftover(library / "Saved Application State/com.example.gone2.savedState");
    leftover(library / "Saved Application State/com.example.nosuffix");
    leftover(library / "HTTPStorages/com.example.cookie.binarycookies", orphanUntouched, true);
    leftover(library / "HTTPStorages/com.example.storage");
    leftover(library / "WebKit/com.example.web");

    // Filled by the second registry callback through a reference, so it must be declared before
    // the registry and outlive each search made with it.
    std::vector<std::string> asked;
    AppRegistry registry{
        [] { return std::set<std::string>{"com.example.running"}; },
        [&asked](const std::string& name) {
            asked.push_back(name);
            return name == "com.example.registered";
        },
    };
    Uninstaller subject =
        uninstaller(home, {dir / "Applications"}, {dir / "System/Applications", dir / "Caskroom"}, registry);
    auto candidates = subject.orphans({});

    // The order is part of the check: Caches sorted by name, which puts `editorial` ahead of
    // `gone` although it was written later, then Logs, Saved Application State, HTTPStorages and
    // WebKit.
    EXPECT_EQ(owners(candidates),
              (std::vector<std::string>{"com.example.editorial", "com.example.gone", "com.example.gonelog",
                                        "com.example.gone2", "com.example.cookie", "com.example.storage",
                                        "com.example.web"}));
    const std::vector<fs::path> urls = {caches / "com.example.editorial",
                                        caches / "com.example.gone",
                                        library / "Logs/com.example.gonelog",
                                        library / "Saved Application State/com.example.gone2.savedState",
                                        library / "HTTPStorages/com.example.cookie.binarycookies",
                                        library / "HTTPStorages/com.example.storage",
                                        library / "WebKit/com.example.web"};
    // Must be fatal, because the loop indexes `candidates` by the length of `urls`.
    ASSERT_EQ(candidates.size(), urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) {
        const CleanupCandidate& candidate = candidates[i];
        SCOPED_TRACE(urls[i]);
        EXPECT_EQ(candidate.url, urls[i]);
        EXPECT_EQ(candidate.kind, Wrenbase::CleanupKind::appLeftovers);
        EXPECT_EQ(candidate.cost, Wrenbase::RebuildCost::irreversible);
        EXPECT_FALSE(candidate.preselected);
        EXPECT_FALSE(candidate.lastUsed);
        EXPECT_FALSE(candidate.title);
        // A lower bound: the file alone holds 5,000 bytes, and the measured size may come out
        // larger.
        EXPECT_GE(candidate.bytes, 5'000);
        EXPECT_EQ(candidate.stamp, Wrenbase::FileStamp::read(urls[i]));
        EXPECT_TRUE(candidate.stamp.has_value());
    }
    // The system is asked about the names as written, after the cheaper tests.
    EXPECT_NE(std::find(asked.begin(), asked.end(), "com.example.registered"), asked.end());
    // The installed `com.example.editor` already rules this name out, so the system is not asked
    // about it.
    EXPECT_EQ(std::find(asked.begin(), asked.end(), "com.example.editor.helper"), asked.end());

    // Identifiers the caller knows to be installed count like found ones, in any letter case.
    EXPECT_EQ(owners(subject.orphans({"COM.EXAMPLE.WEB", "com.example.gone"})),
              (std::vector<std::string>{"com.example.editorial", "com.example.gonelog", "com.example.gone2",
                                        "com.example.cookie", "com.example.storage"}));
    // Helpers belong to the identifier they extend, not to a shorter one that merely starts it.
    for (const char* name : {"com.example.editor.helper", "com.example.editorxpc"}) {
        // Here the running application is `com.example.edit` and no bundle is found. Both names
        // start with those letters, but what follows is "or", so neither is a helper of it and
        // both are proposed. The root `nothing` does not exist, which does not stop the search.
        Uninstaller editless =
            uninstaller(home, {dir / "nothing"}, {},
                        AppRegistry{[] { return std::set<std::string>{"com.example.edit"}; },
                                    [](const std::string&) { return false; }});
        auto found = owners(editless.orphans({}));
        EXPECT_NE(std::find(found.begin(), found.end(), name), found.end()) << name;
    }
}

TEST(Orphans, AnUnreadableBundleAnywhereStopsTheSearch) {
    struct Case {
        const char* label;
        const char* bundle;
        const char* plist; // null: no Info.plist
        bool proposes;
    };
    // The first two bundles might belong to any entry, as their identifiers cannot be learned, so
    // nothing may be proposed. The third can be read and simply has no identifier, so the search
    // continues.
    const Case cases[] = {
        {"no Info.plist in an application root", "Applications/Broken.app", nullptr, false},
        {"garbage in an identifier root", "Caskroom/x/1.0/Broken.app", "garbage", false},
        {"a plist without identifier", "Applications/NoID.app",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        // Creates the bundle even when the case has no plist, so that the search meets a bundle it
        // cannot identify and not an empty root.
        fs::create_directories(dir / c.bundle / "Contents");
        if (c.plist != nullptr) {
            writeFile(dir / c.bundle / "Contents/Info.plist", c.plist);
        }
        // The one entry that would be proposed, so a count of 1 or 0 tells whether the search ran
        // or was stopped.
        leftover(dir / "home/Library/Caches/com.example.gone");
        Uninstaller subject = uninstaller(dir / "home", {dir / "Applications"}, {dir / "Caskroom"});
        EXPECT_EQ(subject.orphans({}).size(), c.proposes ? 1u : 0u);
    }
}

TEST(Orphans, EntryLinkedToDevZeroInfoPlistStopsTheSearch) {
    TempDir dir;
    fs::create_directories(dir / "Applications/Zero.app/Contents");
    // The device never reaches an end of file, so a reader without a limit would not come back.
    // The expected result is the same as for any other unreadable plist.
    fs::create_symlink("/dev/zero", dir / "Applications/Zero.app/Contents/Info.plist");
    leftover(dir / "home/Library/Caches/com.example.gone");
    EXPECT_TRUE(uninstaller(dir / "home", {dir / "Applications"}).orphans({}).empty());
}

TEST(Orphans, StoppedSizingProposesNothing) {
    TempDir dir;
    leftover(dir / "home/Library/Caches/com.example.gone");
    Uninstaller subject = uninstaller(dir / "home", {dir / "Applications"});
    // Shows first that the entry is proposed without a stop; otherwise the empty result below
    // would prove nothing.
    ASSERT_EQ(subject.orphans({}).size(), 1u);
    std::stop_source stop;
    // Requested before the search begins, so the outcome does not depend on timing.
    stop.request_stop();
    EXPECT_TRUE(subject.orphans({}, stop.get_token()).empty());
}

TEST(Orphans, EntriesOfOtherUsers) {
    TempDir dir;
    const fs::path caches = dir / "home/Library/Caches";
    // Readable although another user owns it: proposed like any other.
    leftover(caches / "com.example.foreign");
    // Owned by someone else and closed to the user: its idleness cannot be told.
    leftover(caches / "com.example.locked");
    // Mode 0700 shuts out everyone but the owner. The other user still sees the entry in Caches
    // but cannot look at what it contains.
    ASSERT_EQ(::chmod((caches / "com.example.locked").c_str(), 0700), 0);
    setModified(caches / "com.example.locked", orphanUntouched);
    // The user's own.
    leftover(caches / "com.example.mine");
    // Hands over the folder and then the file in it: the empty part names the folder itself.
    for (const char* part : {"", "/data"}) {
        ASSERT_EQ(::chown((caches.native() + "/com.example.mine" + part).c_str(), 65534, 65534), 0);
    }
    setModifiedTree(caches / "com.example.mine", orphanUntouched);
    // The other user has to pass through the top folder to reach the home.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);

    // The uninstaller is built and run inside the callback, so that its file access happens with
    // the reduced rights. The owners come back joined into one string, each followed by a space.
    auto answer = runAsNobody([&]() -> std::string {
        std::string text;
        for (const std::string& owner :
             owners(uninstaller(dir / "home", {dir / "Applications"}).orphans({}))) {
            text += owner + " ";
        }
        return text;
    });
    if (!answer) {
        GTEST_SKIP() << "cannot drop privileges";
    }
    // `com.example.locked` is missing, while the readable foreign entry and the user's own are
    // both there.
    EXPECT_EQ(*answer, "com.example.foreign com.example.mine ");
}
