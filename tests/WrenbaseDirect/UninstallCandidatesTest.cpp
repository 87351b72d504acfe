/*
 * Tests which paths the uninstaller proposes to delete for an application, and which of them start
 * out selected. The disk tests build bundles and a Library under a temporary folder, take the
 * application's record from installedApps() and pass it to candidates(). The expected result is
 * the bundle first, then its Library entries, then its launch agents. A second copy or edition of
 * the application cuts that down to the bundle alone, and an Apple application gets an empty list.
 * The naming, sibling and preselection rules are also tested directly through static functions,
 * with no files created. Fixture files must be in place before the calls that look for them.
 */
#include "Support/TempDir.h"
#include "Wrenbase/Scan/FileStamp.h"
#include "WrenbaseDirect/BundleFixtures.h"
#include "WrenbaseDirect/Uninstaller.h"

#include <gtest/gtest.h>

using namespace TestSupport;
using Wrenbase::CleanupCandidate;
using WrenbaseDirect::InstalledApp;
using WrenbaseDirect::Uninstaller;
namespace fs = std::filesystem;

namespace {

// Sets just the three fields that the sibling rules are tested on; the others keep their defaults.
// Cases that depend on the path must pass their own, since records built with the default one
// share it.
InstalledApp app(const std::string& bundleID, const std::string& name,
                 const fs::path& url = "/Applications/X.app") {
    InstalledApp record;
    record.bundleID = bundleID;
    record.name = name;
    record.url = url;
    return record;
}

// The one installed application of `subject` with this identifier.
InstalledApp installed(const Uninstaller& subject, const std::string& bundleID) {
    for (const InstalledApp& record : subject.installedApps()) {
        if (record.bundleID == bundleID) {
            return record;
        }
    }
    // ADD_FAILURE marks the test as failed but doesn't stop it, so the caller goes on with the
    // empty record returned below, and later checks may fail as a result.
    ADD_FAILURE() << bundleID << " is not installed";
    return {};
}

// The body goes straight into the top-level dictionary, so callers pass bare key and value
// elements. Nothing is escaped: a path containing & or < would break the XML.
void writeAgent(const fs::path& path, const std::string& body) {
    writeFile(path, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>");
}

} // namespace

TEST(UninstallCandidates, NormalizedAppNames) {
    // The name is lowercased, trimmed and stripped of one edition suffix, along with the separator
    // before it. "  Editor_Dev\t" loses its outer whitespace, then "_Dev", and ends as "editor".
    // The suffix goes only if a separator and some text stand before it, which is why "Alphabeta"
    // and "Beta" stay whole.
    const std::pair<std::string, std::string> cases[] = {
        {"Code", "code"},
        {"Code - Insiders", "code"},
        {"Browser Nightly", "browser"},
        {"  Editor_Dev\t", "editor"},
        {"Tool Developer Edition", "tool"},
        {"Studio-canary", "studio"},
        {"Alphabeta", "alphabeta"},              // no separator before the suffix
        {"Beta", "beta"},                        // nothing left before it
        {"Thing Preview Beta", "thing preview"}, // one suffix only
        {"Cafe\xCC\x81 Canary", "caf\xC3\xA9"},  // composed, whatever the encoding
        {"\xC3\x89"
         "DITEUR",
         "\xC3\xA9"
         "diteur"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(Uninstaller::normalizedAppName(name), expected) << name;
    }
}

TEST(UninstallCandidates, SiblingIsAnotherCopyOrEdition) {
    const InstalledApp editor = app("com.example.editor", "Editor", "/Applications/Editor.app");
    struct Case {
        InstalledApp other;
        bool sibling;
    };
    // Identifiers are siblings when they match regardless of letter case, or when one continues
    // the other after a dot. "com.example.editor.beta" continues "com.example.editor", while
    // "com.example.editorial" merely shares its letters. When the identifiers are unrelated the
    // normalized names decide: "Editor Beta" becomes "editor" and matches, "Editorial" doesn't.
    const Case cases[] = {
        {app("COM.Example.Editor", "Something", "/Other/Editor.app"), true},
        {app("com.example.editor.beta", "Something", "/Other/Editor.app"), true},
        {app("com.example", "Something", "/Other/Editor.app"), true},
        {app("com.example.editorial", "Something", "/Other/Editor.app"), false},
        {app("com.other.thing", "Editor Beta", "/Other/Editor.app"), true},
        {app("com.other.thing", "editor", "/Other/Editor.app"), true},
        {app("com.other.thing", "Editorial", "/Other/Editor.app"), false},
        // The application itself, however its path is written.
        {app("com.example.editor", "Editor", "/Applications/./Editor.app/"), false},
    };
    for (const Case& c : cases) {
        auto found = Uninstaller::sibling(editor, {c.other});
        EXPECT_EQ(found.has_value(), c.sibling) << c.other.bundleID << " " << c.other.name;
    }
    // Both directions of an identifier prefix.
    const InstalledApp beta = app("com.example.editor.beta", "Beta", "/Other/Beta.app");
    EXPECT_EQ(Uninstaller::sibling(beta, {editor}), editor);
    // The first copy in the list wins.
    const InstalledApp first = app("com.example.editor", "One", "/A/One.app");
    // The list starts with the application itself, which must be skipped by its path. Both
    // remaining records share its identifier, so the result depends on list order alone.
    const InstalledApp second = app("com.example.editor", "Two", "/B/Two.app");
    EXPECT_EQ(Uninstaller::sibling(editor, {editor, first, second}), first);
}

TEST(UninstallCandidates, LibraryEntriesAndLaunchAgentsOfTheApplication) {
    TempDir dir;
    TempDir outside;
    const fs::path home = dir / "home";
    const fs::path library = home / "Library";
    const fs::path bundle = writeApp(dir / "Applications/Editor.app", "com.example.Editor", "Editor");
    writeApp(dir / "Applications/Other.app", "com.example.other", "Other");

    writeFileOfSize(library / "Application Support/com.example.Editor/state", 20'000);
    writeFileOfSize(library / "Caches/com.example.Editor/cache.db", 50'000);
    writeFile(library / "Preferences/com.example.Editor.plist", "prefs");
    writeFile(library / "Saved Application State/com.example.Editor.savedState/windows.plist", "w");
    // The HTTPStorages entry is a link to a folder outside the home. It has the right name but is
    // missing from the expected list: a linked entry is not offered.
    writeFileOfSize(outside / "cookies/store", 10'000);
    fs::create_directories(library / "HTTPStorages");
    fs::create_directory_symlink(outside / "cookies", library / "HTTPStorages/com.example.Editor");
    // An empty folder is still offered, so being listed doesn't depend on holding any data.
    fs::create_directories(library / "WebKit/com.example.Editor");
    writeFileOfSize(library / "Logs/com.example.Editor", 30'000);
    writeFile(library / "Caches/com.example.other/x", "not ours");

    const fs::path agents = library / "LaunchAgents";
    const std::string helper = (bundle / "Contents/MacOS/helper").native();
    // This agent is matched by its file name, which is the identifier plus ".plist". Its content
    // can't be parsed, and it is listed all the same.
    writeFile(agents / "com.example.Editor.plist", "not a property list");
    // The agents from here on have neutral file names, so only the program they start can tie them
    // to the bundle. The first two qualify, one through Program and the other through the first
    // entry of ProgramArguments.
    writeAgent(agents / "a.agent.plist", "<key>Program</key><string>" + helper + "</string>");
    writeAgent(agents / "b.agent.plist", "<key>ProgramArguments</key><array><string>" + helper +
                                             "</string><string>--quiet</string></array>");
    // A relative program path names no particular bundle, so this agent is left out.
    writeAgent(agents / "c.agent.plist", "<key>Program</key><string>Contents/MacOS/helper</string>");
    // Program takes precedence over ProgramArguments. It points to /usr/bin/true, so the helper
    // named in the arguments doesn't count.
    writeAgent(agents / "d.agent.plist", "<key>Program</key><string>/usr/bin/true</string>"
                                         "<key>ProgramArguments</key><array><string>" +
                                             helper + "</string></array>");
    // Only the first argument can name the program. Here it is an integer, and the helper in
    // second place must not be picked up instead.
    writeAgent(agents / "e.agent.plist", "<key>ProgramArguments</key><array><integer>1</integer><string>" +
                                             helper + "</string></array>");
    // The program has to lie inside the bundle; the path of the bundle itself is not enough.
    writeAgent(agents / "f.agent.plist", "<key>Program</key><string>" + bundle.native() + "</string>");
    // As plain text this path starts with the bundle's path, but the four ".." steps climb from
    // helper through MacOS, Contents and Editor.app to Applications, so it ends in Other.app. A
    // bare prefix test would claim another application's agent.
    writeAgent(agents / "g.agent.plist",
               "<key>Program</key><string>" + helper + "/../../../../Other.app/x</string>");
    // The text names the helper, but the file doesn't end in ".plist", so it isn't considered.
    writeFile(agents / "h.agent.txt", "<key>Program</key><string>" + helper + "</string>");

    Uninstaller subject = uninstaller(home, {dir / "Applications"});
    InstalledApp editor = installed(subject, "com.example.Editor");
    ASSERT_GT(editor.bytes, 0);
    // The bundle grows after the list was made: its candidate keeps the listed size.
    writeFileOfSize(bundle / "Contents/Resources/new", 100'000);

    auto candidates = subject.candidates(editor);
    std::vector<std::pair<fs::path, bool>> items; // url, preselected
    for (const CleanupCandidate& candidate : candidates) {
        items.emplace_back(candidate.url, candidate.preselected);
        EXPECT_EQ(candidate.kind, Wrenbase::CleanupKind::appLeftovers);
        EXPECT_EQ(candidate.cost, Wrenbase::RebuildCost::irreversible);
        EXPECT_EQ(candidate.ownerBundleID, "com.example.Editor");
        EXPECT_FALSE(candidate.title);
        EXPECT_TRUE(candidate.companions.empty());
    }
    // Order matters in this comparison: the bundle, the Library folders in a fixed sequence, then
    // the agents sorted by file name. Application Support, Preferences and the agents are offered
    // but not selected, since they may hold settings or data that can't be rebuilt.
    EXPECT_EQ(items, (std::vector<std::pair<fs::path, bool>>{
                         {bundle, true},
                         {library / "Application Support/com.example.Editor", false},
                         {library / "Caches/com.example.Editor", true},
                         {library / "Preferences/com.example.Editor.plist", false},
                         {library / "Saved Application State/com.example.Editor.savedState", true},
                         {library / "WebKit/com.example.Editor", true},
                         {library / "Logs/com.example.Editor", true},
                         {agents / "a.agent.plist", false},
                         {agents / "b.agent.plist", false},
                         {agents / "com.example.Editor.plist", false},
                     }));
    // This has to be fatal, because the checks below index into the list up to position 6.
    ASSERT_EQ(candidates.size(), 10u);
    EXPECT_EQ(candidates[0].bytes, editor.bytes);
    EXPECT_EQ(candidates[0].lastUsed, editor.lastUsed);
    // The app is reported as one, whatever its path holds; the rest are left to what the disk says.
    EXPECT_EQ(candidates[0].fileKind, Wrenbase::FileKind::app);
    EXPECT_FALSE(candidates[1].fileKind);
    // The bundle alone carries a stamp, equal to one read from its present state, that is, after
    // the new resource was written. The loop below checks that the other candidates have none.
    EXPECT_EQ(candidates[0].stamp, Wrenbase::FileStamp::read(bundle));
    EXPECT_TRUE(candidates[0].stamp.has_value());
    // This candidate is a folder, so its total may include more than the one file in it. The Logs
    // entry below is itself a file, so there the size must match exactly.
    EXPECT_GE(candidates[2].bytes, allocated(library / "Caches/com.example.Editor/cache.db"));
    EXPECT_EQ(candidates[6].bytes, allocated(library / "Logs/com.example.Editor"));
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        EXPECT_FALSE(candidates[i].stamp) << candidates[i].url;
        EXPECT_FALSE(candidates[i].lastUsed) << candidates[i].url;
    }
}

TEST(UninstallCandidates, NameShapedLikeAnIdentifierAddsItsOwnLocations) {
    TempDir dir;
    const fs::path library = dir / "home/Library";
    // The name has the form of an identifier but differs from the real one. Folders called after
    // it are therefore looked up as well, and they come after those found by the identifier.
    writeApp(dir / "Applications/Sync.app", "com.example.sync", "net.example.sync-client");
    writeFile(library / "Application Support/net.example.sync-client/db", "x");
    writeFile(library / "Logs/net.example.sync-client/log", "x");
    writeFile(library / "Caches/com.example.sync/c", "x");

    Uninstaller subject = uninstaller(dir / "home", {dir / "Applications"});
    auto candidates = subject.candidates(installed(subject, "com.example.sync"));
    std::vector<std::pair<fs::path, bool>> items;
    for (const CleanupCandidate& candidate : candidates) {
        items.emplace_back(candidate.url, candidate.preselected);
    }
    EXPECT_EQ(items, (std::vector<std::pair<fs::path, bool>>{
                         {dir / "Applications/Sync.app", true},
                         {library / "Caches/com.example.sync", true},
                         {library / "Application Support/net.example.sync-client", false},
                         {library / "Logs/net.example.sync-client", true},
                     }));
}

TEST(UninstallCandidates, AnotherCopyKeepsTheLibraryEntries) {
    struct Case {
        const char* label;
        const char* otherPath; // relative to the test folder
        const char* otherID;
        const char* otherName;
        bool inIdentifierRoot;
    };
    // The three cases reach the sibling rule by different routes: an identifier equal except for
    // letter case, a name that normalizes to "editor", and an identifier that continues the first
    // after a dot.
    const Case cases[] = {
        {"same identifier in other letter case", "home/Applications/Copy.app", "COM.EXAMPLE.EDITOR", "Copy",
         false},
        {"an edition by name in an identifier root", "System/Applications/Editor Beta.app",
         "com.vendor.other", "Editor Beta", true},
        {"a beta identifier", "Caskroom/editor/2.0/Next.app", "com.example.editor.beta", "Next", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        writeApp(dir / "Applications/Editor.app", "com.example.editor", "Editor");
        writeApp(dir / c.otherPath, c.otherID, std::string(c.otherName));
        writeFile(dir / "home/Library/Caches/com.example.editor/c", "x");
        // The first list holds the application roots, the second the roots searched for
        // identifiers only. The other copy lies in one or the other depending on the case, and it
        // must be noticed in both.
        Uninstaller subject = uninstaller(dir / "home", {dir / "Applications", dir / "home/Applications"},
                                          {dir / "System/Applications", dir / "Caskroom"});
        auto candidates = subject.candidates(installed(subject, "com.example.editor"));
        // The cache folder exists and matches the identifier, yet only the bundle is offered: the
        // remaining copy may still use that data.
        ASSERT_EQ(candidates.size(), 1u);
        EXPECT_EQ(candidates[0].url, dir / "Applications/Editor.app");
    }
}

TEST(UninstallCandidates, AppleApplicationsOfferNothing) {
    TempDir dir;
    writeApp(dir / "Applications/Notes.app", "com.apple.Notes", "Notes");
    // A matching cache is present, so the empty result comes from the application being Apple's
    // and not from a lack of leftovers.
    writeFile(dir / "home/Library/Caches/com.apple.Notes/c", "x");
    Uninstaller subject = uninstaller(dir / "home", {dir / "Applications"});
    EXPECT_TRUE(subject.candidates(installed(subject, "com.apple.Notes")).empty());
}

TEST(UninstallCandidates, PreselectedOnlyInsideCacheLikeFolders) {
    const fs::path library = "/Users/me/Library";
    // A path qualifies when it lies below one of the cache-like folders directly under the given
    // Library, at whatever depth. "Caches" itself fails because it is the folder and not something
    // in it. "Application Support/Caches" fails because the name is not at the top level, and
    // "/Users/me/Caches/x" because it is outside the Library.
    const std::pair<fs::path, bool> cases[] = {
        {library / "Caches/com.example.a", true},
        {library / "Logs/com.example.a/deeper", true},
        {library / "Saved Application State/com.example.a.savedState", true},
        {library / "HTTPStorages/com.example.a", true},
        {library / "WebKit/com.example.a", true},
        {library / "Caches", false},
        {library / "Preferences/com.example.a.plist", false},
        {library / "Application Support/Caches", false},
        {"/Users/me/Caches/x", false},
    };
    for (const auto& [url, preselected] : cases) {
        EXPECT_EQ(Uninstaller::isPreselectedLeftover(url, library), preselected) << url;
    }
}
