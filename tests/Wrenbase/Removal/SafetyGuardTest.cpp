/*
 * Builds throwaway home folders, hands a SafetyGuard made-up answers about running apps, process
 * names and open files, and compares the refusal it returns with an expected SkipReason, where no
 * value means the item may go. Most tests are tables of rows: a row becomes a CleanupCandidate,
 * and check() judges it against a snapshot taken from the same guard just before. Tests about
 * lasting rules call standingRefusal() instead, which takes no snapshot. Environment variables
 * such as TMPDIR and XDG_CACHE_HOME decide which places count, so they are set before the guard is
 * built and stay set while it is used.
 */
#include "Wrenbase/Removal/SafetyGuard.h"

#include "Platform/Trash.h"
#include "Support/ChildProcess.h"
#include "Support/FakeProviders.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/Protections.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// A small macOS-shaped home with the items the cases below point at.
void buildHome(const fs::path& home) {
    // Several entries are near neighbours, so a rule that reaches too far or not far enough shows
    // up. FontRegistr lacks the last letter of FontRegistry and must stay removable, Chrome has a
    // Default and a Profile 1 folder, and e5bundlecache exists both directly in Caches and one
    // folder deeper. Names and letter case matter: the table in Verdicts refers to these exact
    // paths.
    for (const char* file : {
             "Library/Caches/com.example.app/a/b/c.db",
             "Library/Caches/com.example.other/x",
             "Library/Caches/com.apple.FontRegistry.user/x",
             "Library/Caches/com.apple.FontRegistr/x",
             "Library/Caches/com.docker.docker/x",
             "Library/Caches/helper/x",
             "Library/Caches/abc/x",
             "Library/Caches/com.example.averyveryverylongname/x",
             "Library/Caches/com.apple.e5rt.e5bundlecache/x",
             "Library/Caches/com.example.ml/com.apple.e5rt.e5bundlecache/x",
             "Library/Caches/com.example.kept/x",
             "Library/Logs/com.example.app/log.txt",
             ".ollama/models/blobs/sha256-1",
             "Library/Application Support/MobileSync/Backup/0000-1111/Info.plist",
             "Library/Preferences/com.example.app.plist",
             "Library/Preferences/ByHost/com.example.app.XYZ.plist",
             "Documents/Old.PhotosLibrary/x",
             "Documents/report.pdf",
             "src/repo/.git/worktrees/wt/HEAD",
             "src/repo/.git/objects/x",
             "Library/Containers/com.apple.Safari/Data/Library/Caches/x",
             "Library/Containers/com.example.editor/Data/Library/Caches/x",
             "Library/Developer/Xcode/DerivedData/Proj-abc/x",
             ".cargo/registry/cache/x",
             "Library/Application Support/com.CrowdStrike.falcon/x",
             "Library/Application Support/Google/Chrome/Default/Cache/x",
             "Library/Application Support/Google/Chrome/Default/GPUCache/x",
             "Library/Application Support/Google/Chrome/Profile 1/Cache/x",
             "Downloads/big/keepme.iso",
         }) {
        writeFile(home / file, "x");
    }
    // The Trash's place is asked of the platform, and the row that points at old.txt asks the same
    // function, so both agree wherever the Trash lies.
    writeFile(Platform::trashFolder(home) / "old.txt", "x");
    // A second way to reach Caches. The open-file row names c.db through this link while its
    // candidate uses the real path, so a plain comparison of the two texts would find no match.
    fs::create_symlink(home / "Library/Caches", home / "cachelink");
}

// Gives a known, empty answer. The distinction matters in the optional fields of Case: a default
// of {} would leave them without a value, which means the facts could not be read and makes the
// guard refuse, while none() means they were read and nothing was found.
std::set<std::string> none() {
    return {};
}

// One row of a verdict table, filled with designated initializers, which must follow the order of
// the fields here. The defaults describe an idle app cache with nothing running and nothing open,
// so a row spells out just what differs from that.
struct Case {
    const char* name;
    std::string path; // below the home unless absolute
    // Further paths handled together with the main one, resolved by the same rule. One bad
    // companion refuses the whole candidate: the row with /Library/Caches/y is outsideRoots
    // although its main path alone is allowed.
    std::vector<std::string> companions = {};
    CleanupKind kind = CleanupKind::appCaches;
    std::optional<std::string> owner = std::nullopt;
    // Identifiers reported by the running-apps provider, apart from the process names below.
    // Letter case is left as the provider would give it, while the expected reason carries the
    // lower-case form.
    std::set<std::string> running = {};
    std::optional<std::set<std::string>> names = none(); // absent: the process list is unreadable
    std::optional<std::set<std::string>> open = none();  // absent: open files unknown
    // No value means the candidate must be allowed, so a row that leaves this out is a positive
    // test and not an unfinished one.
    std::optional<SkipReason> expected = std::nullopt;
};

} // namespace

// Runs the rows one by one, each with its own providers and guard, so call counts or cached
// answers cannot leak from one row to the next. The home is built once and shared, which works
// because check() is asked for a verdict and the rows remove nothing.
TEST(SafetyGuard, Verdicts) {
    TempDir dir;
    fs::path home = dir / "home";
    buildHome(home);
    // The user's temporary folder is a root of its own; the test folder around the home is not.
    fs::create_directories(dir / "usertmp/item");
    // The object lives to the end of the test, so the setting holds for each guard built in the
    // loop below. Without it the two usertmp rows would depend on the TMPDIR of whoever runs the
    // tests.
    ScopedEnvironment temporary("TMPDIR", (dir / "usertmp").c_str());
    // A leading slash marks a path to be used as it stands; other text is taken below the home.
    // The first character is read without a test for empty text, so a row must name a path.
    auto at = [&](const std::string& path) { return path.front() == '/' ? fs::path(path) : home / path; };

    // Identifier matches ignore case and stop at a dot: owner com.Example.App is held by
    // COM.EXAMPLE.APP.helper, but com.example.app is not held by com.example.application. A cache
    // folder is also matched by the last part of its name, so com.docker.docker is held by the
    // process Docker. The part averyveryverylongname has to be cut to its first 15 bytes,
    // averyveryverylo, to match. Unreadable process or open-file lists lead to safetyUnavailable
    // instead of permission.
    const Case cases[] = {
        {.name = "an idle cache folder", .path = "Library/Caches/com.example.app"},
        {.name = "the home itself", .path = home.native(), .expected = SkipReason::outsideRoots()},
        {.name = "/Applications itself", .path = "/Applications", .expected = SkipReason::outsideRoots()},
        {.name = "/private/tmp itself", .path = "/private/tmp", .expected = SkipReason::outsideRoots()},
        {.name = "in the temporary folder",
         .path = (dir / "usertmp/item").native(),
         .kind = CleanupKind::tempFiles},
        {.name = "the temporary folder itself",
         .path = (dir / "usertmp").native(),
         .kind = CleanupKind::tempFiles,
         .expected = SkipReason::outsideRoots()},
        {.name = "a folder holding the home",
         .path = dir.path().native(),
         .expected = SkipReason::outsideRoots()},
        {.name = "system caches", .path = "/Library/Caches/x", .expected = SkipReason::outsideRoots()},
        {.name = "a companion outside",
         .path = "Library/Caches/com.example.app",
         .companions = {"/Library/Caches/y"},
         .expected = SkipReason::outsideRoots()},
        {.name = "Caches itself", .path = "Library/Caches", .expected = SkipReason::denylisted()},
        {.name = "starred system cache",
         .path = "Library/Caches/com.apple.FontRegistry.user",
         .expected = SkipReason::denylisted()},
        {.name = "shorter than the star's stem", .path = "Library/Caches/com.apple.FontRegistr"},
        {.name = "the Trash",
         .path = Platform::trashFolder(home) / "old.txt",
         .expected = SkipReason::denylisted()},
        {.name = "security product",
         .path = "Library/Application Support/com.CrowdStrike.falcon/x",
         .expected = SkipReason::denylisted()},
        {.name = "model bundle cache",
         .path = "Library/Caches/com.apple.e5rt.e5bundlecache",
         .expected = SkipReason::denylisted()},
        {.name = "folder holding a model bundle cache",
         .path = "Library/Caches/com.example.ml",
         .expected = SkipReason::denylisted()},
        {.name = "device backup",
         .path = "Library/Application Support/MobileSync/Backup/0000-1111",
         .kind = CleanupKind::deviceBackup},
        {.name = "device backup as a large file",
         .path = "Library/Application Support/MobileSync/Backup/0000-1111",
         .kind = CleanupKind::largeFiles,
         .expected = SkipReason::denylisted()},
        {.name = "the backup folder itself",
         .path = "Library/Application Support/MobileSync/Backup",
         .kind = CleanupKind::deviceBackup,
         .expected = SkipReason::denylisted()},
        {.name = "owned preference file",
         .path = "Library/Preferences/com.example.app.plist",
         .kind = CleanupKind::appLeftovers,
         .owner = "com.example.app"},
        {.name = "preference file of a dotted-prefix owner",
         .path = "Library/Preferences/com.example.app.plist",
         .kind = CleanupKind::appLeftovers,
         .owner = "com.example"},
        {.name = "preference file without owner",
         .path = "Library/Preferences/com.example.app.plist",
         .kind = CleanupKind::appLeftovers,
         .expected = SkipReason::denylisted()},
        {.name = "preference file not directly inside",
         .path = "Library/Preferences/ByHost/com.example.app.XYZ.plist",
         .kind = CleanupKind::appLeftovers,
         .owner = "com.example.app",
         .expected = SkipReason::denylisted()},
        {.name = "Photos library in any case",
         .path = "Documents/Old.PhotosLibrary/x",
         .kind = CleanupKind::largeFiles,
         .expected = SkipReason::denylisted()},
        {.name = "linked worktree's folder",
         .path = "src/repo/.git/worktrees/wt",
         .kind = CleanupKind::developerJunk},
        {.name = "worktrees folder",
         .path = "src/repo/.git/worktrees",
         .kind = CleanupKind::developerJunk,
         .expected = SkipReason::denylisted()},
        {.name = "git objects",
         .path = "src/repo/.git/objects",
         .kind = CleanupKind::developerJunk,
         .expected = SkipReason::denylisted()},
        {.name = "inside an Apple container",
         .path = "Library/Containers/com.apple.Safari/Data/Library/Caches",
         .expected = SkipReason::denylisted()},
        {.name = "browser cache in a profile",
         .path = "Library/Application Support/Google/Chrome/Default/Cache"},
        {.name = "browser cache outside a profile",
         .path = "Library/Application Support/Google/Chrome/Profile 1/Cache",
         .expected = SkipReason::denylisted()},
        {.name = "kept item", .path = "Library/Caches/com.example.kept", .expected = SkipReason::kept()},
        {.name = "inside a kept item",
         .path = "Library/Caches/com.example.kept/x",
         .expected = SkipReason::kept()},
        {.name = "holding a kept item",
         .path = "Downloads/big",
         .kind = CleanupKind::largeFiles,
         .expected = SkipReason::kept()},
        {.name = "owner running in other letter case",
         .path = "Library/Caches/com.example.app",
         .owner = "com.Example.App",
         .running = {"COM.EXAMPLE.APP.helper"},
         .expected = SkipReason::ownerRunning("com.example.app.helper")},
        {.name = "another app running",
         .path = "Library/Caches/com.example.app",
         .owner = "com.example.app",
         .running = {"com.example.application"}},
        {.name = "container of a running app",
         .path = "Library/Containers/com.example.editor/Data/Library/Caches",
         .running = {"Com.Example.Editor"},
         .expected = SkipReason::ownerRunning("com.example.editor")},
        {.name = "cache folder of a running process",
         .path = "Library/Caches/com.docker.docker",
         .names = std::set<std::string>{"Docker"},
         .expected = SkipReason::ownerRunning("docker")},
        {.name = "log folder of a running process",
         .path = "Library/Logs/com.example.app/log.txt",
         .kind = CleanupKind::logs,
         .names = std::set<std::string>{"com.example.app"},
         .expected = SkipReason::ownerRunning("com.example.app")},
        {.name = "generic and short names match nothing",
         .path = "Library/Caches/helper",
         .names = std::set<std::string>{"helper", "abc"}},
        {.name = "short name", .path = "Library/Caches/abc", .names = std::set<std::string>{"abc"}},
        // The process table keeps 15 bytes of a name here.
        {.name = "long name cut as the process table cuts it",
         .path = "Library/Caches/com.example.averyveryverylongname",
         .names = std::set<std::string>{"averyveryverylo"},
         .expected = SkipReason::ownerRunning("averyveryverylo")},
        {.name = "cache folder, process list unreadable",
         .path = "Library/Caches/com.example.app",
         .names = std::nullopt,
         .expected = SkipReason::safetyUnavailable()},
        {.name = "build cache while a build tool runs",
         .path = "Library/Developer/Xcode/DerivedData/Proj-abc",
         .kind = CleanupKind::developerJunk,
         .names = std::set<std::string>{"XCBBuildService"},
         .expected = SkipReason::ownerRunning("Xcode")},
        {.name = "build cache, process list unreadable",
         .path = "Library/Developer/Xcode/DerivedData/Proj-abc",
         .kind = CleanupKind::developerJunk,
         .names = std::nullopt,
         .expected = SkipReason::safetyUnavailable()},
        {.name = "cargo registry while cargo runs",
         .path = ".cargo/registry/cache",
         .kind = CleanupKind::developerJunk,
         .names = std::set<std::string>{"rust-analyzer", "cargo"},
         .expected = SkipReason::ownerRunning("cargo")},
        {.name = "cargo registry while only rust-analyzer runs",
         .path = ".cargo/registry/cache",
         .kind = CleanupKind::developerJunk,
         .names = std::set<std::string>{"rust-analyzer"},
         .expected = SkipReason::ownerRunning("rust-analyzer")},
        {.name = "model file, nothing running",
         .path = ".ollama/models/blobs/sha256-1",
         .kind = CleanupKind::aiModels},
        {.name = "model file while ollama runs",
         .path = ".ollama/models/blobs/sha256-1",
         .kind = CleanupKind::aiModels,
         .names = std::set<std::string>{"ollama"},
         .expected = SkipReason::ownerRunning("ollama")},
        {.name = "model file, process list unreadable",
         .path = ".ollama/models/blobs/sha256-1",
         .kind = CleanupKind::aiModels,
         .names = std::nullopt,
         .expected = SkipReason::safetyUnavailable()},
        {.name = "open file deep inside",
         .path = "Library/Caches/com.example.app",
         .open = std::set<std::string>{(home / "Library/Caches/com.example.app/a/b/c.db").native()},
         .expected = SkipReason::fileOpen()},
        {.name = "open file named through a link",
         .path = "Library/Caches/com.example.app",
         .open = std::set<std::string>{(home / "cachelink/com.example.app/a/b/c.db").native()},
         .expected = SkipReason::fileOpen()},
        {.name = "open file beside it",
         .path = "Library/Caches/com.example.app",
         .open = std::set<std::string>{(home / "Library/Caches/com.example.other/x").native(), "pipe", "/"}},
        {.name = "open companion",
         .path = "Library/Caches/com.example.app",
         .companions = {"Library/Caches/com.example.other"},
         .open = std::set<std::string>{(home / "Library/Caches/com.example.other/x").native()},
         .expected = SkipReason::fileOpen()},
        {.name = "open files unknown",
         .path = "Documents/report.pdf",
         .kind = CleanupKind::largeFiles,
         .open = std::nullopt,
         .expected = SkipReason::safetyUnavailable()},
    };

    // One keep is written with a tilde and one as a full path, so both spellings are covered. A
    // keep works in both directions: com.example.kept also covers the file x inside it, and
    // keepme.iso makes its parent Downloads/big refused, since removing the folder would take the
    // kept file along.
    std::vector<std::string> keepPaths = {"~/Library/Caches/com.example.kept",
                                          home / "Downloads/big/keepme.iso"};
    for (const Case& c : cases) {
        auto running = std::make_shared<FakeRunningApps>(c.running);
        auto names = std::make_shared<FakeCheckedProcessNames>(c.names);
        auto open = std::make_shared<FakeOpenFiles>(c.open);
        SafetyGuard guard(home, keepPaths, Protections::active({}), running, names, open);
        // Companions go through the same path rule as the main item, so a row can mix home paths
        // with absolute ones.
        std::vector<fs::path> companions;
        for (const auto& companion : c.companions) {
            companions.push_back(at(companion));
        }
        CleanupCandidate candidate(at(c.path), 10, c.kind, RebuildCost::automatic, std::nullopt, c.owner,
                                   true, std::nullopt, companions);
        // The snapshot holds the answers about apps, processes and open files for this one
        // verdict. It comes from the guard that uses it, and is taken after the row's providers
        // are in place.
        auto verdict = guard.check(candidate, guard.snapshot());
        // Compares first whether there is a refusal at all, and puts the code into the message so
        // that an unexpected refusal explains itself.
        EXPECT_EQ(verdict.has_value(), c.expected.has_value())
            << c.name << (verdict ? ": " + verdict->code() : "");
        // Both sides must hold a value before they are dereferenced; a mismatch there has already
        // been reported above. Codes are compared because ownerRunning includes the name in its
        // code, as in ownerRunning:docker, so a wrong name fails as well.
        if (verdict && c.expected) {
            EXPECT_EQ(verdict->code(), c.expected->code()) << c.name;
        }
    }
}

// The shared temporary folders are roots whatever $TMPDIR names, for the user's own items only.
TEST(SafetyGuard, SharedTemporaryFolders) {
    TempDir dir;
    fs::path home = dir / "home";
    fs::create_directories(home);
    fs::create_directories(dir / "usertmp");
    // Removes what the test leaves in the real /tmp and /var/tmp, which the TempDir does not
    // cover. Being a destructor, it also runs when the test ends early through GTEST_SKIP. The
    // error_code form of remove_all reports a failed removal without throwing, as an exception
    // leaving a destructor would end the program.
    struct Made {
        std::vector<fs::path> items;
        ~Made() {
            for (const fs::path& item : items) {
                std::error_code ec;
                fs::remove_all(item, ec);
            }
        }
    } made;
    // Makes a folder with one file in it, under a name that no parallel run shares: the process id
    // and the number of items so far are added. With process id 4242 the first call gives
    // /tmp/spacewren-guard-4242-0 and the fifth /tmp/spacewren-guard-4242-4, so the same prefix
    // can be used again.
    auto makeIn = [&](const char* folder, const std::string& name) {
        fs::path item =
            fs::path(folder) / (name + std::to_string(::getpid()) + "-" + std::to_string(made.items.size()));
        // Recorded before anything is written, so a folder that was only partly made is still
        // removed.
        made.items.push_back(item);
        writeFile(item / "data", "x");
        return item;
    };
    const fs::path mine = makeIn("/tmp", "spacewren-guard-");
    const fs::path kept = makeIn("/var/tmp", "spacewren-guard-");
    const fs::path hidden = makeIn("/tmp", ".spacewren-guard-");
    const fs::path session = makeIn("/tmp", "ssh-spacewren-");
    const fs::path socket = makeIn("/tmp", "spacewren-guard-");
    // makeIn puts the process id at the end of a name, so the .sock ending has to be added
    // afterwards by a rename. The item remains an ordinary folder: the row is about its name, not
    // about a real socket.
    fs::path socketItem = socket.native() + ".sock";
    fs::rename(socket, socketItem);
    // Clean-up has to follow the rename, or it would look for the old name and leave the folder
    // behind. back() is the right entry only while no other item has been made since, so this must
    // stay ahead of the next makeIn.
    made.items.back() = socketItem;
    const fs::path others = makeIn("/var/tmp", "spacewren-guard-");
    // Giving a file to another user takes root, so the uid is tested first and chown is then tried
    // as part of the same expression. The result is true only if the owner really changed, and the
    // last row and the skip at the end both depend on it.
    const bool canGiveAway = ::getuid() == 0 && ::chown(others.c_str(), 65534, 65534) == 0;

    struct Row {
        const char* name;
        fs::path path;
        std::optional<SkipReason> expected;
    };
    // Refused names are a leading dot, the ssh- prefix and the .sock ending; they count as outside
    // the roots, not as denylisted. When the ownership could not be changed, the last item still
    // belongs to the user running the test, so that row then expects permission.
    const Row rows[] = {
        {"an item of /tmp", mine, std::nullopt},
        {"inside an item of /tmp", mine / "data", std::nullopt},
        {"an item of /var/tmp", kept, std::nullopt},
        {"/tmp itself", "/tmp", SkipReason::outsideRoots()},
        {"/var/tmp itself", "/var/tmp", SkipReason::outsideRoots()},
        {"a hidden name", hidden, SkipReason::outsideRoots()},
        {"the session's own", session, SkipReason::outsideRoots()},
        {"a socket's name", socketItem, SkipReason::outsideRoots()},
        {"another user's", others, canGiveAway ? std::optional(SkipReason::otherUser()) : std::nullopt},
    };
    // The same rows must hold with TMPDIR unset, naming a shared folder itself, and naming a
    // private folder elsewhere. The cast gives the null entry the type of the two texts, without
    // which the list's element type could not be deduced.
    for (const char* temporary : {static_cast<const char*>(nullptr), "/tmp", "elsewhere"}) {
        // The word elsewhere is replaced by the usertmp path, which is known only at run time.
        // Null is tested first because a string_view must not be made from it. The text is kept in
        // a named variable so that its c_str() stays valid for the next statement.
        const std::string setting = temporary == nullptr                         ? std::string()
                                    : std::string_view(temporary) == "elsewhere" ? (dir / "usertmp").native()
                                                                                 : std::string(temporary);
        // Passing null removes the variable, which is different from setting it to empty text. The
        // guard is built after this, inside the loop, so that it sees the current setting.
        ScopedEnvironment variable("TMPDIR", temporary ? setting.c_str() : nullptr);
        SafetyGuard guard(home, {}, Protections::active({}), std::make_shared<FakeRunningApps>(),
                          std::make_shared<FakeCheckedProcessNames>(none()),
                          std::make_shared<FakeOpenFiles>(none()));
        for (const Row& row : rows) {
            // Names the row and the setting in a failure, since each row runs three times and the
            // row alone would not tell which run went wrong.
            SCOPED_TRACE(std::string(row.name) + ", TMPDIR=" + (temporary ? setting : "(unset)"));
            CleanupCandidate candidate(row.path, 10, CleanupKind::tempFiles, RebuildCost::irreversible);
            // Whole optionals are compared, so two without a value are equal and an allowed row
            // needs no separate branch.
            EXPECT_EQ(guard.check(candidate, guard.snapshot()), row.expected);
        }
        // Held open: refused like any open item.
        SafetyGuard held(home, {}, Protections::active({}), std::make_shared<FakeRunningApps>(),
                         std::make_shared<FakeCheckedProcessNames>(none()),
                         std::make_shared<FakeOpenFiles>(std::set<std::string>{(mine / "data").native()}));
        // The open path is the data file while the candidate is the folder around it, so the match
        // has to be made from an open file up to the item that holds it.
        CleanupCandidate candidate(mine, 10, CleanupKind::tempFiles, RebuildCost::irreversible);
        EXPECT_EQ(held.check(candidate, held.snapshot()), SkipReason::fileOpen());
    }
    // Comes last on purpose: the other rows have run by now, and a failure among them still counts
    // as one. The skip merely records that the row about another user's item was not put to the
    // test.
    if (!canGiveAway) {
        GTEST_SKIP() << "only an administrator can give an item to another user";
    }
}

// A temporary folder others may write to keeps the shared folders' rules: only the user's own items, never a
// session's; one the protections refuse, or one above the home, is no root at all.
TEST(SafetyGuard, TemporaryFolderThatIsNotPrivate) {
    TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    const fs::path open = dir / "open";
    writeFile(open / "mine/data", "x");
    writeFile(open / ".X11-unix/data", "x");
    // Sets the mode explicitly, because the mode given to a newly created folder is narrowed by
    // the umask. Write permission for everyone is what turns this folder from a private root into
    // one with the shared rules.
    fs::permissions(open, fs::perms::all);
    ScopedEnvironment variable("TMPDIR", open.c_str());
    SafetyGuard guard(home, {}, Protections::active({}), std::make_shared<FakeRunningApps>(),
                      std::make_shared<FakeCheckedProcessNames>(none()),
                      std::make_shared<FakeOpenFiles>(none()));
    // The item belongs to the user running the test and has an ordinary name, so it passes. The
    // next one has the same owner and the same parent and differs by its name alone, which begins
    // with a dot.
    EXPECT_EQ(guard.standingRefusal(
                  CleanupCandidate(open / "mine", 10, CleanupKind::tempFiles, RebuildCost::irreversible)),
              std::nullopt);
    EXPECT_EQ(guard.standingRefusal(CleanupCandidate(open / ".X11-unix", 10, CleanupKind::tempFiles,
                                                     RebuildCost::irreversible)),
              SkipReason::outsideRoots());
    // These folders hold system files, so naming one in TMPDIR must not open it for cleaning. The
    // inner variable overrides the outer one for a single round of the loop.
    for (const char* refused : {"/usr", "/etc", "/var"}) {
        ScopedEnvironment system("TMPDIR", refused);
        SafetyGuard guarded(home, {}, Protections::active({}), nullptr, nullptr, nullptr);
        // Looks at the list of roots directly instead of judging a candidate, which is why this
        // guard can do without providers. A count of zero means the refused folder was not taken
        // in as a root.
        EXPECT_EQ(std::count(guarded.rootFolders.begin(), guarded.rootFolders.end(), fs::path(refused)), 0)
            << refused;
    }
}

// The state folder's log exception lifts only the settings folders' rule over it: a protection of its own
// holds.
TEST(SafetyGuardLinuxHome, StateLogsStayUnderTheirOwnProtections) {
    TempDir dir;
    const fs::path home = dir / "home";
    // With the variable unset the state folder is ~/.local/state, where the files below are
    // written. A value inherited from the session would point the guard somewhere else.
    ScopedEnvironment state("XDG_STATE_HOME", nullptr);
    writeFile(home / ".local/state/vault/logs/x", "x");
    writeFile(home / ".local/state/nvim/lsp.log", "x");
    // Starts from the rules in force with nothing switched off and adds one that covers a single
    // program's state folder. The rule is made up here, so the result does not hang on a built-in
    // rule that happens to cover a state folder.
    std::vector<Protection> rules = Protections::active({});
    Protection vault;
    vault.id = "vault";
    vault.paths = {"~/.local/state/vault"};
    rules.push_back(vault);
    SafetyGuard guard(home, {}, rules, nullptr, nullptr, nullptr);
    auto refusal = [&](const char* path) {
        return guard.standingRefusal(
            CleanupCandidate(home / path, 10, CleanupKind::logs, RebuildCost::automatic));
    };
    // Both paths are logs below the state folder and are asked about with the same kind. The added
    // rule is what sets them apart: nvim's log passes through the exception, while the vault's
    // logs stay refused.
    EXPECT_EQ(refusal(".local/state/vault/logs"), SkipReason::denylisted());
    EXPECT_EQ(refusal(".local/state/nvim/lsp.log"), std::nullopt);
}

// Moved settings, data and state folders gain the protections of the places they stand for, and the default
// places keep theirs: a variable adds a place to protect and never takes one away. A state folder that is a
// mail profile stays the mail profile. Run as the user of a sandbox home, as root and as an ordinary user.
TEST(SafetyGuardLinuxHome, MovedFoldersAddProtectionsAndTakeNoneAway) {
    // The pass for the second user needs more than a change of uid: the test folder is opened with
    // mode 0755 so that this user can walk through it, and the home with its contents is handed
    // over.
    for (uid_t uid : {uid_t(0), uid_t(65534)}) {
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const fs::path home = dir / "home";
        // Protected places come in pairs, the default one and the moved one, such as
        // .config/autostart and conf/autostart, so the answers can show that the second gained the
        // rule and the first did not lose it.
        for (const char* file :
             {".config/autostart/editor.desktop", "conf/autostart/editor.desktop",
              ".local/share/applications/editor.desktop", "data/applications/editor.desktop",
              ".local/share/Trash/files/old.txt", "data/Trash/files/old.txt", ".thunderbird/profile/mail.log",
              ".local/state/editor/logs/today", "cache/editor/blob", ".cache/editor/blob",
              ".ssh/huggingface/hub/model", ".cache/huggingface/hub/model"}) {
            writeFile(home / file, "x");
        }
        // lchown changes a link itself and not what it points to. The iterator yields what lies
        // below the home but not the home, which therefore gets its own chown after the loop.
        for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator();
             ++it) {
            ::lchown(it->path().c_str(), uid, uid);
        }
        ::chown(home.c_str(), uid, uid);
        // The body runs as the given user and hands its result back as one text, so the verdicts
        // are collected in a string and compared outside. No value comes back when such a sandbox
        // cannot be set up.
        const std::optional<std::string> answer = runWithSandboxHome(uid, home, [&] {
            ScopedEnvironment config("XDG_CONFIG_HOME", (home / "conf").c_str());
            ScopedEnvironment data("XDG_DATA_HOME", (home / "data").c_str());
            // The state folder is pointed at the mail profile to set two rules against each other.
            // Logs in the state folder may normally go, yet mail.log must stay denylisted because
            // the mail rule covers it too.
            ScopedEnvironment state("XDG_STATE_HOME", (home / ".thunderbird").c_str());
            ScopedEnvironment cache("XDG_CACHE_HOME", (home / "cache").c_str());
            // The keep names the default cache folder while XDG_CACHE_HOME points at ~/cache. Both
            // cache/editor and .cache/editor are expected to be kept, so a keep written for the
            // default place also covers the moved one.
            const SafetyGuard guard(home, {"~/.cache/editor"}, Protections::active({}), nullptr, nullptr,
                                    nullptr);
            std::string verdicts;
            for (const auto& [path, kind] : std::vector<std::pair<std::string, CleanupKind>>{
                     {".config/autostart/editor.desktop", CleanupKind::appLeftovers},
                     {"conf/autostart/editor.desktop", CleanupKind::appLeftovers},
                     {".local/share/applications/editor.desktop", CleanupKind::appLeftovers},
                     {"data/applications/editor.desktop", CleanupKind::appLeftovers},
                     {".local/share/Trash/files/old.txt", CleanupKind::largeFiles},
                     {"data/Trash/files/old.txt", CleanupKind::largeFiles},
                     {".thunderbird/profile/mail.log", CleanupKind::logs},
                     {".local/state/editor/logs", CleanupKind::logs},
                     {"cache/editor", CleanupKind::appCaches},
                     {".cache/editor", CleanupKind::appCaches},
                 }) {
                const auto refusal =
                    guard.standingRefusal(CleanupCandidate(home / path, 1, kind, RebuildCost::automatic));
                // Adds one line per path, such as "cache/editor kept". The lines follow the order
                // of the list, and the expected text further down has to keep the same order.
                verdicts += path + " " + (refusal ? refusal->code() : "allowed") + "\n";
            }
            // A moved cache folder never lifts a protection: the model hub's exemption stays in ~/.cache.
            ScopedEnvironment keys("XDG_CACHE_HOME", (home / ".ssh").c_str());
            // A new guard is needed because XDG_CACHE_HOME has just been changed to ~/.ssh. It has
            // no keeps, so its answers come from the protections alone: the hub's layout below
            // .ssh gains nothing, while the same layout in ~/.cache stays removable.
            const SafetyGuard moved(home, {}, Protections::active({}), nullptr, nullptr, nullptr);
            for (const char* path : {".ssh/huggingface/hub/model", ".cache/huggingface/hub/model"}) {
                const auto refusal = moved.standingRefusal(
                    CleanupCandidate(home / path, 1, CleanupKind::aiModels, RebuildCost::redownload));
                verdicts += std::string(path) + " " + (refusal ? refusal->code() : "allowed") + "\n";
            }
            return verdicts;
        });
        // Leaves the whole test, not just this round, so a machine without the sandbox does not go
        // on to the second user.
        if (!answer) {
            GTEST_SKIP() << "no private namespace with a second user here";
        }
        // One comparison covers all twelve verdicts, so a new path in either list above needs its
        // line here at the same position. The same text is expected for both users, which shows
        // that being root changes none of these answers.
        EXPECT_EQ(*answer, ".config/autostart/editor.desktop denylisted\n"
                           "conf/autostart/editor.desktop denylisted\n"
                           ".local/share/applications/editor.desktop denylisted\n"
                           "data/applications/editor.desktop denylisted\n"
                           ".local/share/Trash/files/old.txt denylisted\n"
                           "data/Trash/files/old.txt denylisted\n"
                           ".thunderbird/profile/mail.log denylisted\n"
                           ".local/state/editor/logs allowed\n"
                           "cache/editor kept\n"
                           ".cache/editor kept\n"
                           ".ssh/huggingface/hub/model denylisted\n"
                           ".cache/huggingface/hub/model allowed\n")
            << "as user " << uid;
    }
}

// A compiler cache is refused while its tool runs, as a package cache is.
TEST(SafetyGuard, BuildCachesWhileTheirToolRuns) {
    TempDir dir;
    const fs::path home = dir / "home";
    // Without the variable the cache folder is ~/.cache, where the two compiler caches below are
    // made.
    ScopedEnvironment cacheHome("XDG_CACHE_HOME", nullptr);
    writeFile(home / ".cache/ccache/0/stats", "x");
    writeFile(home / ".cache/go-build/00/a-d", "x");
    struct Row {
        const char* path;
        std::set<std::string> running;
        std::optional<SkipReason> expected;
    };
    // The pairs show that a tool holds its own cache and nothing else: ccache blocks .cache/ccache
    // and the folder 0 inside it, but go-build stays removable while ccache runs. The first row is
    // the same folder with nothing running, so the refusals after it come from the process and not
    // from the place.
    const Row rows[] = {
        {".cache/ccache", {}, std::nullopt},
        {".cache/ccache", {"ccache"}, SkipReason::ownerRunning("ccache")},
        {".cache/ccache/0", {"ccache"}, SkipReason::ownerRunning("ccache")},
        {".cache/go-build", {"go"}, SkipReason::ownerRunning("go")},
        {".cache/go-build", {"ccache"}, std::nullopt},
    };
    for (const Row& row : rows) {
        SafetyGuard guard(home, {}, Protections::active({}), std::make_shared<FakeRunningApps>(),
                          std::make_shared<FakeCheckedProcessNames>(row.running),
                          std::make_shared<FakeOpenFiles>(none()));
        CleanupCandidate candidate(home / row.path, 10, CleanupKind::developerJunk,
                                   RebuildCost::slowerNextBuild);
        EXPECT_EQ(guard.check(candidate, guard.snapshot()), row.expected) << row.path;
    }
}

// Takes the protections away step by step, all optional rules first and then every rule, to see
// which refusals remain. It also uses FakeProcessNames, the plain provider, where the other tests
// use the checked one that can report an unreadable list.
TEST(SafetyGuard, SwitchedOffRulesAndPlainProcessProviders) {
    TempDir dir;
    fs::path home = dir / "home";
    buildHome(home);
    auto running = std::make_shared<FakeRunningApps>();
    // The whole Caches folder is the candidate, so a rule about something inside it is enough to
    // refuse it.
    CleanupCandidate caches(home / "Library/Caches", 1, CleanupKind::appCaches, RebuildCost::automatic);
    CleanupCandidate derived(home / "Library/Developer/Xcode/DerivedData/Proj-abc", 1,
                             CleanupKind::developerJunk, RebuildCost::slowerNextBuild);

    // Every rule covering something inside Caches switched off, the locked ones stay: still refused.
    std::set<std::string> everything;
    // Ids are collected from the full list of rules, so a newly added rule is switched off here
    // too without a change to this test.
    for (const auto& rule : Protections::all()) {
        everything.insert(rule.id);
    }
    SafetyGuard locked(home, {}, Protections::active(everything), running,
                       std::make_shared<FakeProcessNames>());
    EXPECT_EQ(locked.check(caches, locked.snapshot()), SkipReason::denylisted());
    // With no rule in force nothing inside Caches is protected, but a model bundle cache still is.
    SafetyGuard noRules(home, {}, {}, running, std::make_shared<FakeProcessNames>());
    EXPECT_EQ(noRules.check(caches, noRules.snapshot()), SkipReason::denylisted());
    // Removes the bundle cache directly inside Caches. The one below com.example.ml stays, one
    // folder deeper, and does not count against Caches: the next guard allows it.
    fs::remove_all(home / "Library/Caches/com.apple.e5rt.e5bundlecache");
    SafetyGuard open(home, {}, {}, running, std::make_shared<FakeProcessNames>());
    EXPECT_EQ(open.check(caches, open.snapshot()), std::nullopt);

    // A plain provider's empty answer is trusted; without an open-files provider nothing is open.
    EXPECT_EQ(open.check(derived, open.snapshot()), std::nullopt);
    // The process seen is node, but the reason names Xcode. The reason tells which tool the build
    // folder belongs to, not which process was found.
    SafetyGuard building(home, {}, {}, running,
                         std::make_shared<FakeProcessNames>(std::set<std::string>{"node"}));
    EXPECT_EQ(building.check(derived, building.snapshot()), SkipReason::ownerRunning("Xcode"));
}

// Follows one file through four states: no stamp recorded, stamp matching, modified later, and
// gone. The steps build on each other, so their order cannot be changed.
TEST(SafetyGuard, ChangedSinceTheScan) {
    TempDir dir;
    fs::path home = dir / "home";
    writeFile(home / "Downloads/setup.dmg", "x");
    SafetyGuard guard(home, {}, Protections::active({}), std::make_shared<FakeRunningApps>(),
                      std::make_shared<FakeCheckedProcessNames>(none()), std::make_shared<FakeOpenFiles>());
    CleanupCandidate candidate(home / "Downloads/setup.dmg", 1, CleanupKind::installers,
                               RebuildCost::redownload);
    EXPECT_EQ(guard.check(candidate, guard.snapshot()), std::nullopt) << "no stamp, no stamp test";

    // From here on the candidate carries the file's state as it was at this moment, and check()
    // compares the disk with it. Nothing updates the stamp later in the test.
    candidate.stamp = FileStamp::read(candidate.url);
    EXPECT_EQ(guard.check(candidate, guard.snapshot()), std::nullopt);
    // Moves the file's time one second past the recorded one, leaving its content as it was, so
    // the time alone must be enough. The stamp and its time are both optional and are dereferenced
    // here, which needs the file to have existed when it was read.
    setModified(candidate.url, *candidate.stamp->modified + std::chrono::seconds(1));
    EXPECT_EQ(guard.check(candidate, guard.snapshot()), SkipReason::changed());
    fs::remove(candidate.url);
    // A missing file is reported as changed and not as notFound, because this candidate has a
    // stamp that no longer matches anything.
    EXPECT_EQ(guard.check(candidate, guard.snapshot()), SkipReason::changed());
}

// The providers are held in named variables as well as by the guard, so their call counters can be
// read afterwards.
TEST(SafetyGuard, PartitionAsksOnceAndKeepsOrder) {
    TempDir dir;
    fs::path home = dir / "home";
    buildHome(home);
    auto running = std::make_shared<FakeRunningApps>();
    auto names = std::make_shared<FakeCheckedProcessNames>(none());
    auto open = std::make_shared<FakeOpenFiles>();
    SafetyGuard guard(home, {}, Protections::active({}), running, names, open);

    // Even an empty list takes one snapshot, so each counter stands at 1 before the real list is
    // judged.
    auto empty = guard.partition({});
    EXPECT_TRUE(empty.allowed.empty());
    EXPECT_TRUE(empty.skipped.empty());
    EXPECT_EQ(running->calls, 1);
    EXPECT_EQ(names->calls, 1);
    EXPECT_EQ(open->calls, 1);

    auto make = [&](const char* path) {
        return CleanupCandidate(home / path, 1, CleanupKind::appCaches, RebuildCost::automatic);
    };
    // Allowed and refused items alternate, at positions 0 and 2 against 1 and 3, so that a result
    // that was regrouped or sorted would not match.
    std::vector<CleanupCandidate> candidates = {
        make("Library/Caches/com.example.app"), make("Library/Caches"),
        make("Library/Caches/com.example.other"), make("Library/Caches/com.apple.FontRegistry.user")};
    auto result = guard.partition(candidates);
    // Four candidates raise each counter by one, from 1 to 2. Asking once per candidate would give
    // 5 and could also judge items of one list by different facts.
    EXPECT_EQ(running->calls, 2);
    EXPECT_EQ(names->calls, 2);
    EXPECT_EQ(open->calls, 2);
    EXPECT_EQ(result.allowed, (std::vector<CleanupCandidate>{candidates[0], candidates[2]}));
    // Each skipped item carries its own candidate and reason, in the order of the input, so a
    // caller can tell the user why that item stayed.
    EXPECT_EQ(result.skipped, (std::vector<SkippedItem>{{candidates[1], SkipReason::denylisted()},
                                                        {candidates[3], SkipReason::denylisted()}}));
}

TEST(SafetyGuard, StaticTests) {
    struct BundleCase {
        const char* identifier;
        bool security;
    };
    // The match ignores case and is tied to the start: the upper-case name with falcon.Agent
    // counts. A bare com.crowdstrike does not, since the dot after it is missing, and neither does
    // sophos in the middle of another identifier. Empty text is simply not a security tool.
    const BundleCase bundles[] = {
        {"COM.CROWDSTRIKE.falcon.Agent", true}, {"com.crowdstrike", false},
        {"com.microsoft.wdavdaemon", true},     {"com.sophos.endpoint", true},
        {"com.example.sophos.", false},         {"", false},
    };
    for (const auto& c : bundles) {
        EXPECT_EQ(SafetyGuard::isSecurityToolBundle(c.identifier), c.security) << c.identifier;
    }

    TempDir dir;
    writeFile(dir / "Models/com.apple.e5rt.e5bundlecache/x", "x");
    // Builds the form that isModelBundleCache takes: the root first, then the lower-case parts.
    // /tmp/Ab/Models becomes "/", "tmp", "ab", "models". The root is added by hand because
    // relative_path() leaves it out.
    auto components = [](const fs::path& path) {
        std::vector<std::string> out = {"/"};
        for (const auto& part : path.relative_path()) {
            std::string text = part.native();
            std::transform(text.begin(), text.end(), text.begin(), ::tolower);
            out.push_back(text);
        }
        return out;
    };
    // The name may stand anywhere in the list, here with a folder after it, and the path need not
    // exist on disk.
    EXPECT_TRUE(SafetyGuard::isModelBundleCache({"/", "a", "com.apple.e5rt.e5bundlecache", "b"}));
    // The parts say models while the folder on disk is Models, so on a file system that tells case
    // apart the folder has to be found by ignoring case before its contents can be looked at.
    EXPECT_TRUE(SafetyGuard::isModelBundleCache(components(dir / "Models")))
        << "folded path of a cased folder";
    // This folder holds Models, and Models holds the bundle cache, so the cache lies two levels
    // down and does not count. The two calls after it show that a missing folder and an empty list
    // give false instead of an error.
    EXPECT_FALSE(SafetyGuard::isModelBundleCache(components(dir.path())));
    EXPECT_FALSE(SafetyGuard::isModelBundleCache(components(dir / "Missing/x")));
    EXPECT_FALSE(SafetyGuard::isModelBundleCache({}));

    struct CodeCase {
        SkipReason reason;
        const char* code;
    };
    // The texts are spelled out because the tables above compare codes. Only ownerRunning adds a
    // detail, after a colon and in the letter case it was given.
    const CodeCase codes[] = {
        {SkipReason::ownerRunning("Xcode"), "ownerRunning:Xcode"},
        {SkipReason::outsideRoots(), "outsideRoots"},
        {SkipReason::denylisted(), "denylisted"},
        {SkipReason::kept(), "kept"},
        {SkipReason::fileOpen(), "fileOpen"},
        {SkipReason::notFound(), "notFound"},
        {SkipReason::changed(), "changed"},
        {SkipReason::safetyUnavailable(), "safetyUnavailable"},
        {SkipReason::otherUser(), "otherUser"},
    };
    for (const auto& c : codes) {
        EXPECT_EQ(c.reason.code(), c.code);
    }
    // The name is part of equality, so two reasons of the same sort with different owners differ.
    // Tests that compare whole reasons rely on this to catch a wrong owner.
    EXPECT_NE(SkipReason::ownerRunning("a"), SkipReason::ownerRunning("b"));
}

namespace {

// A Linux-shaped home: no Library, the desktop's base folders under the home.
void buildLinuxHome(const fs::path& home) {
    // Many folders hold a removable part beside a protected one, such as pypoetry/cache next to
    // pypoetry/virtualenvs, or Code/Cache next to Code/User. That lets the rows below ask for
    // either part, or for the folder that holds both.
    for (const char* file : {
             ".cache/mozilla/firefox/x",
             ".cache/spotify/Data/x",
             ".cache/ms-playwright/chromium-1/x",
             ".cache/Cypress/13/x",
             ".cache/camoufox/x",
             ".cache/pypoetry/virtualenvs/app-py3.11/x",
             ".cache/pypoetry/cache/x",
             ".cache/JetBrains/IntelliJIdea2024.1/index/x",
             ".cache/tracker3/files/meta.db",
             ".cache/evolution/mail/x",
             ".cache/thumbnails/large/x.png",
             ".config/Code/Cache/x",
             ".config/Code/GPUCache/x",
             ".config/Code/Local Storage/leveldb/x",
             ".config/Code/User/settings.json",
             ".config/google-chrome/Local State",
             ".config/google-chrome/Default/GPUCache/x",
             ".config/google-chrome/Default/Cookies",
             ".config/autostart/org.example.Tool.desktop",
             ".local/state/wireplumber/logs/x",
             ".local/state/nvim/lsp.log",
             ".local/state/nvim/shada/main.shada",
             ".local/share/keyrings/login.keyring",
             ".local/share/Trash/info/old.txt.trashinfo",
             ".gnupg/pubring.kbx",
             ".ssh/id_ed25519",
             ".pki/nssdb/cert9.db",
             ".mozilla/firefox/abc.default/places.sqlite",
             ".thunderbird/abc.default/Mail/x",
             ".xsession-errors",
             "Downloads/tool.deb",
         }) {
        writeFile(home / file, "x");
    }
    writeFile(Platform::trashFolder(home) / "old.txt", "x");
}

} // namespace

// The counterpart of the larger table above for a home laid out by the desktop's base folders. It
// uses the same Case type and the same defaults.
TEST(SafetyGuardLinuxHome, Verdicts) {
    TempDir dir;
    fs::path home = dir / "home";
    buildLinuxHome(home);
    // With these unset the guard falls back to ~/.cache, ~/.config and ~/.local/state, the places
    // the home was just filled in. They stay unset until the test ends, which covers the loop.
    ScopedEnvironment cache("XDG_CACHE_HOME", nullptr);
    ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    ScopedEnvironment state("XDG_STATE_HOME", nullptr);
    // A folder is refused for what it holds: .cache/pypoetry is denylisted because of virtualenvs,
    // while its cache folder alone may go. An autostart entry may go for its own owner,
    // org.example.Tool, and not for org.example.Other. In the state folder the kind is not enough:
    // nvim/lsp.log passes as a log, but shada asked about with the same kind stays refused. A
    // running spotify is caught by process name or by owner.
    const Case cases[] = {
        {.name = "a browser cache", .path = ".cache/mozilla"},
        {.name = "thumbnails rebuild", .path = ".cache/thumbnails"},
        {.name = "the cache folder itself", .path = ".cache", .expected = SkipReason::denylisted()},
        {.name = "a cache folder of a running program",
         .path = ".cache/spotify",
         .names = std::set<std::string>{"spotify"},
         .expected = SkipReason::ownerRunning("spotify")},
        {.name = "a cache folder whose owner runs as a desktop program",
         .path = ".cache/spotify",
         .owner = "spotify",
         .running = {"spotify"},
         .expected = SkipReason::ownerRunning("spotify")},
        {.name = "cache folder, process list unreadable",
         .path = ".cache/mozilla",
         .names = std::nullopt,
         .expected = SkipReason::safetyUnavailable()},
        {.name = "Playwright's browsers",
         .path = ".cache/ms-playwright",
         .expected = SkipReason::denylisted()},
        {.name = "Cypress", .path = ".cache/Cypress", .expected = SkipReason::denylisted()},
        {.name = "camoufox", .path = ".cache/camoufox", .expected = SkipReason::denylisted()},
        {.name = "Poetry environments",
         .path = ".cache/pypoetry/virtualenvs",
         .kind = CleanupKind::developerJunk,
         .expected = SkipReason::denylisted()},
        {.name = "Poetry's cache holding its environments",
         .path = ".cache/pypoetry",
         .expected = SkipReason::denylisted()},
        {.name = "Poetry's download cache", .path = ".cache/pypoetry/cache"},
        {.name = "JetBrains indexes", .path = ".cache/JetBrains", .expected = SkipReason::denylisted()},
        {.name = "the desktop search index", .path = ".cache/tracker3", .expected = SkipReason::denylisted()},
        {.name = "offline mail", .path = ".cache/evolution", .expected = SkipReason::denylisted()},
        {.name = "Electron cache", .path = ".config/Code/Cache"},
        {.name = "Electron local storage",
         .path = ".config/Code/Local Storage",
         .expected = SkipReason::denylisted()},
        {.name = "editor settings", .path = ".config/Code/User", .expected = SkipReason::denylisted()},
        {.name = "browser cache in a profile", .path = ".config/google-chrome/Default/GPUCache"},
        {.name = "browser cookies",
         .path = ".config/google-chrome/Default/Cookies",
         .expected = SkipReason::denylisted()},
        {.name = "an autostart entry of its owner",
         .path = ".config/autostart/org.example.Tool.desktop",
         .kind = CleanupKind::appLeftovers,
         .owner = "org.example.Tool"},
        {.name = "an autostart entry of another program",
         .path = ".config/autostart/org.example.Tool.desktop",
         .kind = CleanupKind::appLeftovers,
         .owner = "org.example.Other",
         .expected = SkipReason::denylisted()},
        {.name = "a program's log folder",
         .path = ".local/state/wireplumber/logs",
         .kind = CleanupKind::logs},
        {.name = "a program's log file", .path = ".local/state/nvim/lsp.log", .kind = CleanupKind::logs},
        {.name = "a log folder of a running program",
         .path = ".local/state/wireplumber/logs",
         .kind = CleanupKind::logs,
         .names = std::set<std::string>{"wireplumber"},
         .expected = SkipReason::ownerRunning("wireplumber")},
        {.name = "other state of a program",
         .path = ".local/state/nvim/shada",
         .kind = CleanupKind::logs,
         .expected = SkipReason::denylisted()},
        {.name = "the session log", .path = ".xsession-errors", .kind = CleanupKind::logs},
        {.name = "keyrings", .path = ".local/share/keyrings", .expected = SkipReason::denylisted()},
        {.name = "GPG keys", .path = ".gnupg/pubring.kbx", .expected = SkipReason::denylisted()},
        {.name = "SSH keys", .path = ".ssh", .expected = SkipReason::denylisted()},
        {.name = "certificates", .path = ".pki/nssdb", .expected = SkipReason::denylisted()},
        {.name = "a Firefox profile",
         .path = ".mozilla/firefox/abc.default",
         .expected = SkipReason::denylisted()},
        {.name = "Thunderbird mail", .path = ".thunderbird", .expected = SkipReason::denylisted()},
        {.name = "an item in the Trash",
         .path = Platform::trashFolder(home) / "old.txt",
         .expected = SkipReason::denylisted()},
        {.name = "the Trash's records",
         .path = ".local/share/Trash/info/old.txt.trashinfo",
         .expected = SkipReason::denylisted()},
        {.name = "a downloaded package", .path = "Downloads/tool.deb", .kind = CleanupKind::installers},
    };
    auto at = [&](const std::string& path) { return path.front() == '/' ? fs::path(path) : home / path; };
    for (const Case& c : cases) {
        SafetyGuard guard(home, {}, Protections::active({}), std::make_shared<FakeRunningApps>(c.running),
                          std::make_shared<FakeCheckedProcessNames>(c.names),
                          std::make_shared<FakeOpenFiles>(c.open));
        // The companions of a row are not passed on here, so a row of this table cannot use that
        // field; those above leave it out.
        CleanupCandidate candidate(at(c.path), 10, c.kind, RebuildCost::automatic, std::nullopt, c.owner);
        auto verdict = guard.check(candidate, guard.snapshot());
        EXPECT_EQ(verdict.has_value(), c.expected.has_value())
            << c.name << (verdict ? ": " + verdict->code() : "");
        // A verdict that is missing or unexpected was already reported, so the codes are compared
        // only when both sides have one.
        if (verdict && c.expected) {
            EXPECT_EQ(verdict->code(), c.expected->code()) << c.name;
        }
    }
}

TEST(SafetyGuardLinuxHome, StandingRefusalsIgnoreTheMoment) {
    TempDir dir;
    fs::path home = dir / "home";
    buildLinuxHome(home);
    // Every fact of the moment says no: the standing refusal looks only at places, protections and keeps.
    SafetyGuard guard(home, {"~/.cache/mozilla"}, Protections::active({}),
                      std::make_shared<FakeRunningApps>(std::set<std::string>{"spotify"}),
                      std::make_shared<FakeCheckedProcessNames>(std::nullopt),
                      std::make_shared<FakeOpenFiles>(std::nullopt));
    // Expected answers are codes, with no value for an item that may go. The first row is the
    // telling one: spotify is running, the candidate names it as owner and both other lists are
    // unreadable, yet no standing rule refuses it.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {".cache/spotify", std::nullopt},   {".cache/mozilla", "kept"},
        {".cache/mozilla/firefox", "kept"}, {".cache/ms-playwright", "denylisted"},
        {"/etc/passwd", "outsideRoots"},
    };
    for (const auto& [path, expected] : cases) {
        fs::path url = path[0] == '/' ? fs::path(path) : home / path;
        // The owner is spotify for each path, even the unrelated ones, so a standing refusal that
        // looked at running programs would give the first row away.
        CleanupCandidate candidate(url, 1, CleanupKind::appCaches, RebuildCost::automatic, std::nullopt,
                                   "spotify");
        auto refusal = guard.standingRefusal(candidate);
        EXPECT_EQ(refusal ? std::optional<std::string>(refusal->code()) : std::nullopt, expected) << path;
    }
    // A switched-off rule no longer refuses.
    SafetyGuard relaxed(home, {}, Protections::active({"installedInCaches"}), nullptr, nullptr);
    // The same folder is denylisted in the loop above, where no rule is switched off. Here
    // installedInCaches is off, and nothing else covers the path.
    EXPECT_EQ(relaxed.standingRefusal(CleanupCandidate(home / ".cache/ms-playwright", 1,
                                                       CleanupKind::appCaches, RebuildCost::automatic)),
              std::nullopt);
}
