/*
 * Runs the remover over real files in a temporary home and checks three things against each other:
 * the result it returns, the lines it logs and what is left on disk. A fixture joins a guard fed
 * by fake providers, a trasher for the test home and a log. Hooks in the open-files fake and in
 * the trasher change the disk or lock the log in the middle of a call, between the guard's verdict
 * and the removal. The tests cover the order of log lines, the recheck before each item,
 * companions, a log that is unwritable or held, mounts inside a folder and names that are not
 * UTF-8.
 */
#include "Wrenbase/Removal/Remover.h"
#include "Wrenbase/Removal/InterruptedDeletion.h"

#include "Platform/Trash.h"
#include "Support/ChildProcess.h"
#include "Support/FakeProviders.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/FileManagerTrasher.h"
#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Removal/PutBack.h"
#include "Wrenbase/Removal/TrashService.h"
#include "Wrenbase/Rules/DuplicateFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// Moves items into the freedesktop Trash of a test home; can act on the disk before each move.
struct HomeTrasher : Trashing {
    fs::path home;
    // Empty unless a test sets it. It runs after the verdict, which lets a test alter a later item
    // while an earlier one is being moved.
    std::function<void(const fs::path&)> beforeMove;
    // Mutable because trash() is const. Each url is noted before the move, so an attempt that
    // throws is listed too, and an empty list shows that no move was tried.
    mutable std::vector<fs::path> moved;

    explicit HomeTrasher(fs::path home) : home(std::move(home)) {}
    std::optional<fs::path> trash(const fs::path& url) const override {
        if (beforeMove) {
            beforeMove(url);
        }
        moved.push_back(url);
        return Platform::moveToTrash(url, home);
    }
};

// Its text is expected in the log behind "error:", as the reason of the failed entry.
struct FailingTrasher : Trashing {
    std::optional<fs::path> trash(const fs::path&) const override {
        throw std::runtime_error("The volume is read only.");
    }
};

// One removal over a test home: the rules in force, no app or process running, nothing open.
struct Fixture {
    // The order of the members matters: `home` is built from `dir`, and `caches`, `trasher` and
    // `log` from `home`.
    TempDir dir;
    fs::path home = dir / "home";
    fs::path caches = home / "Library/Caches";
    std::shared_ptr<FakeRunningApps> running = std::make_shared<FakeRunningApps>();
    std::shared_ptr<FakeProcessNames> names = std::make_shared<FakeProcessNames>();
    std::shared_ptr<FakeOpenFiles> open = std::make_shared<FakeOpenFiles>();
    std::shared_ptr<HomeTrasher> trasher = std::make_shared<HomeTrasher>(home);
    DeletionLog log{home / "Library/Application Support/Spacewren/deletions.log"};

    // Creates the caches folder but not the log's, so a test can tell whether a call wrote a log
    // at all.
    Fixture() { fs::create_directories(caches); }

    // Without an argument the fixture's own trasher is used. The fakes are shared, so a test can
    // set their hooks beforehand and read their call counts afterwards.
    Remover remover(std::shared_ptr<const Trashing> with = nullptr) const {
        return Remover(SafetyGuard(home, {}, Protections::active({}), running, names, open),
                       with ? with : trasher, log);
    }

    // `bytes` plays the part of the size counted by the scan and need not match the disk. The
    // outcome line in the log repeats it, while the start line of a deletion holds a size measured
    // at that moment.
    CleanupCandidate candidate(const fs::path& url, std::int64_t bytes = 100,
                               std::vector<fs::path> companions = {}) const {
        return CleanupCandidate(url, bytes, CleanupKind::appCaches, RebuildCost::automatic, std::nullopt,
                                std::nullopt, true, std::nullopt, std::move(companions));
    }

    // The log in the order it was written.
    std::vector<DeletionLogEntry> entries() const {
        auto newestFirst = log.recent(1000);
        return {newestFirst.rbegin(), newestFirst.rend()};
    }
};

// A reason and a trash path are absent by default, so a test spells them out only for the lines
// that have them.
struct Expected {
    std::string status;
    fs::path path;
    std::int64_t bytes;
    std::optional<std::string> reason = std::nullopt;
    bool hasTrashPath = false;
};

void expectEntries(const std::vector<DeletionLogEntry>& entries, const std::vector<Expected>& expected,
                   const std::string& mode) {
    // Guards the indexing below. In a helper it only returns from the helper; the calling test
    // goes on.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(entries[i].mode.rawValue, mode);
        EXPECT_EQ(entries[i].status.rawValue, expected[i].status);
        EXPECT_EQ(entries[i].path, expected[i].path.native());
        EXPECT_EQ(entries[i].bytes, expected[i].bytes);
        EXPECT_EQ(entries[i].reason, expected[i].reason);
        EXPECT_EQ(entries[i].trashPath.has_value(), expected[i].hasTrashPath);
        EXPECT_EQ(entries[i].date, entries.front().date) << "one date for the whole call";
    }
}

// Another program holding the log's lock (shared, as a reader would) until this goes.
struct LogHolder {
    pid_t child = -1;

    // The constructor waits on a pipe for one byte, which the child writes only after it has the
    // lock. When it returns with holds() true, the lock is in force and the test need not sleep or
    // guess.
    explicit LogHolder(const fs::path& log) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        child = startChild([&] {
            // A flock lock belongs to the opened file, so the child opens the log itself to be a
            // holder independent of the test. The file has to exist already, as it is opened for
            // reading only.
            int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, LOCK_SH) != 0 || ::write(ready[1], "x", 1) != 1) {
                return 1;
            }
            ::pause();
            // Reached only if pause() returns; the child normally ends by the kill in the
            // destructor and keeps the lock until then.
            return 0;
        });
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) {
            child = -1;
        }
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LogHolder() {
        if (child > 0) {
            ::kill(child, SIGKILL);
            // The lock goes when the child's descriptor is closed at its end, so waiting here
            // means that it is free once the destructor is done.
            waitForExitCode(child);
        }
    }
    bool holds() const { return child > 0; }
    // A copy would kill and wait for the same child a second time.
    LogHolder(const LogHolder&) = delete;
    LogHolder& operator=(const LogHolder&) = delete;
};

} // namespace

// The match is exact: another case or an empty string gives no mode and no default.
TEST(Remover, ModesAreTheirRawValues) {
    EXPECT_EQ(toRaw(RemovalMode::trash), "trash");
    EXPECT_EQ(toRaw(RemovalMode::delete_), "delete");
    EXPECT_EQ(removalModeFromRaw("trash"), RemovalMode::trash);
    EXPECT_EQ(removalModeFromRaw("delete"), RemovalMode::delete_);
    EXPECT_FALSE(removalModeFromRaw("Trash"));
    EXPECT_FALSE(removalModeFromRaw(""));
}

// The guard gathers its facts once per call, even if there is nothing to judge, and a call without
// outcomes does not create the log file.
TEST(Remover, EmptyListAsksOnceAndLogsNothing) {
    Fixture f;
    RemovalResult result = f.remover().remove({}, RemovalMode::trash);
    EXPECT_EQ(result, RemovalResult{});
    EXPECT_EQ(f.running->calls, 1);
    EXPECT_EQ(f.names->calls, 1);
    EXPECT_EQ(f.open->calls, 1);
    EXPECT_FALSE(fs::exists(f.log.fileURL));
}

// The refused item stands between two good ones in the list, yet its line comes first, because the
// guard judges the whole list before anything moves. After that, each item is followed directly by
// its own companions, which is the order that put back relies on.
TEST(Remover, MovesToTheTrashWithCompanionsInOrder) {
    Fixture f;
    writeFile(f.caches / "com.example.app/data", "x");
    writeFile(f.caches / "com.example.app.shipit/data", "x");
    writeFile(f.caches / "com.example.app.helper/data", "x");
    writeFile(f.caches / "com.example.other/data", "x");
    writeFile(f.caches / "com.apple.FontRegistry.user/data", "x");
    auto first = f.candidate(
        f.caches / "com.example.app", 500,
        {f.caches / "com.example.app.shipit", f.caches / "gone", f.caches / "com.example.app.helper"});
    auto refused = f.candidate(f.caches / "com.apple.FontRegistry.user", 7);
    auto second = f.candidate(f.caches / "com.example.other", 300);

    RemovalResult result = f.remover().remove({first, refused, second}, RemovalMode::trash);

    EXPECT_EQ(result.trashed, (std::vector<CleanupCandidate>{first, second}));
    EXPECT_EQ(result.skipped, (std::vector<SkippedItem>{{refused, SkipReason::denylisted()}}));
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(result.logFailures, 0);
    auto entries = f.entries();
    // The guard's refusals first; a companion already gone leaves no entry.
    expectEntries(entries,
                  {{"skipped", refused.url, 7, "denylisted"},
                   {"trashed", first.url, 500, std::nullopt, true},
                   {"trashed-with", f.caches / "com.example.app.shipit", 0, std::nullopt, true},
                   {"trashed-with", f.caches / "com.example.app.helper", 0, std::nullopt, true},
                   {"trashed", second.url, 300, std::nullopt, true}},
                  "trash");
    fs::path trash = Platform::trashFolder(f.home);
    for (const auto& entry : entries) {
        // Passes over the refused item's line, which has no trash path.
        if (entry.trashPath) {
            EXPECT_EQ(fs::path(*entry.trashPath).parent_path(), trash);
            EXPECT_TRUE(fs::exists(*entry.trashPath)) << *entry.trashPath;
            EXPECT_FALSE(fs::exists(entry.path));
        }
    }
    EXPECT_TRUE(fs::exists(refused.url / "data"));
}

// The folder holds a link to a folder outside it. The link has to go as an entry of its own,
// without the deletion following it to the file behind it.
TEST(Remover, DeletesForGood) {
    Fixture f;
    writeFile(f.caches / "com.example.app/a/b", "x");
    writeFile(f.caches / "com.example.app.log", "x");
    writeFile(f.dir / "outside/keep", "keep");
    fs::create_symlink(f.dir / "outside", f.caches / "com.example.app/link");
    auto candidate = f.candidate(f.caches / "com.example.app", 50, {f.caches / "com.example.app.log"});
    // The start line holds what is there as the deletion begins; the outcome, the scan's count.
    const std::int64_t present = InterruptedDeletion::allocatedBytes(candidate.url.native());
    // Measured before the removal, as nothing is left to measure afterwards. A size of 0 could not
    // be told from a start line that was never filled in.
    ASSERT_GT(present, 0);

    RemovalResult result = f.remover().remove({candidate}, RemovalMode::delete_);

    EXPECT_EQ(result.trashed, std::vector<CleanupCandidate>{candidate});
    expectEntries(f.entries(),
                  {{"deleting", candidate.url, present},
                   {"deleted", candidate.url, 50},
                   {"deleting", f.caches / "com.example.app.log", 0},
                   {"deleted-with", f.caches / "com.example.app.log", 0}},
                  "delete");
    EXPECT_FALSE(fs::exists(candidate.url));
    EXPECT_FALSE(fs::exists(f.caches / "com.example.app.log"));
    EXPECT_EQ(readFile(f.dir / "outside/keep"), "keep");
    // Deleting for good does not pass through the trasher.
    EXPECT_TRUE(f.trasher->moved.empty());
}

// The remover notes each item's identity first and then asks the guard. The hook on the open-files
// fake changes the disk in that gap, so the guard's verdict no longer fits and only the check
// right before the removal can tell. Each case has to end with one skipped item, one log line and
// no attempt to move.
TEST(Remover, RechecksEachItemRightBeforeRemovingIt) {
    struct Case {
        const char* name;
        // Prepares the item and returns the candidate's path and whether it carries a stamp.
        std::function<fs::path(Fixture&)> prepare;
        bool stamped;
        // Changes the disk while the guard takes its facts (after the identity map).
        std::function<void(Fixture&, const fs::path&)> duringVerdict;
        std::string reason;
        std::function<void(Fixture&, const fs::path&)> verify;
    };
    auto file = [](Fixture& f) {
        writeFile(f.caches / "item", "original");
        return f.caches / "item";
    };
    // The two cases without a file at the start differ in their reason: one that never appears is
    // notFound, while one that was absent from the identity map and is there later counts as
    // changed.
    const Case cases[] = {
        {"deleted before the call", [](Fixture& f) { return f.caches / "never"; }, false, nullptr, "notFound",
         nullptr},
        {"replaced by another file (new inode)", file, false,
         [](Fixture& f, const fs::path& item) {
             // Renaming a second file over the first puts a new inode under the old name; writing
             // into the first would have kept its inode.
             writeFile(f.caches / "replacement", "new");
             fs::rename(f.caches / "replacement", item);
         },
         "changed", [](Fixture&, const fs::path& item) { EXPECT_EQ(readFile(item), "new"); }},
        {"appeared after the identity map", [](Fixture& f) { return f.caches / "late"; }, false,
         [](Fixture&, const fs::path& item) { writeFile(item, "late"); }, "changed",
         [](Fixture&, const fs::path& item) { EXPECT_EQ(readFile(item), "late"); }},
        {"link retargeted behind the same link",
         [](Fixture& f) {
             // "link" leads through "hop" to a/target. Later only "hop" is pointed at b, so "link"
             // keeps its own inode and text, and the recheck has to cover what it resolves to.
             writeFile(f.dir / "a/target", "a");
             writeFile(f.dir / "b/target", "b");
             fs::create_symlink(f.dir / "a", f.caches / "hop");
             fs::create_symlink(f.caches / "hop/target", f.caches / "link");
             return f.caches / "link";
         },
         false,
         [](Fixture& f, const fs::path&) {
             fs::remove(f.caches / "hop");
             fs::create_symlink(f.dir / "b", f.caches / "hop");
         },
         "changed", [](Fixture&, const fs::path& item) { EXPECT_TRUE(fs::is_symlink(item)); }},
        {"turned into a link", file, false,
         [](Fixture& f, const fs::path& item) {
             // The name now leads to a file outside the caches, which must survive.
             writeFile(f.dir / "elsewhere", "x");
             fs::remove(item);
             fs::create_symlink(f.dir / "elsewhere", item);
         },
         "changed", [](Fixture& f, const fs::path&) { EXPECT_TRUE(fs::exists(f.dir / "elsewhere")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        fs::path item = c.prepare(f);
        auto candidate = f.candidate(item, 42);
        if (c.duringVerdict) {
            // Runs inside the remove() call below, so the references to `f`, `item` and `c` are
            // still valid.
            f.open->whenAsked = [&] { c.duringVerdict(f, item); };
        }
        RemovalResult result = f.remover().remove({candidate}, RemovalMode::trash);
        EXPECT_TRUE(result.trashed.empty());
        ASSERT_EQ(result.skipped.size(), 1u);
        EXPECT_EQ(result.skipped[0].reason.code(), c.reason);
        expectEntries(f.entries(), {{"skipped", item, 42, c.reason}}, "trash");
        EXPECT_TRUE(f.trasher->moved.empty());
        if (c.verify) {
            c.verify(f, item);
        }
    }
}

// Both items pass the guard together, and the second changes only while the first is being moved.
// Its stamp therefore has to be compared right before its own turn, not once for the whole list.
TEST(Remover, StampRecheckCatchesAnEditAfterTheVerdict) {
    Fixture f;
    writeFile(f.caches / "first", "1");
    writeFile(f.caches / "second", "2");
    auto first = f.candidate(f.caches / "first");
    auto second = f.candidate(f.caches / "second");
    first.stamp = FileStamp::read(first.url);
    second.stamp = FileStamp::read(second.url);
    // The same file, rewritten while the first item is being moved: only its stamp tells.
    f.trasher->beforeMove = [&](const fs::path&) {
        // Only the time moves, five seconds past the stamp; path and inode stay the same, so the
        // identity check has nothing to object to.
        setModified(second.url, *second.stamp->modified + std::chrono::seconds(5));
    };
    RemovalResult result = f.remover().remove({first, second}, RemovalMode::trash);
    EXPECT_EQ(result.trashed, std::vector<CleanupCandidate>{first});
    EXPECT_EQ(result.skipped, (std::vector<SkippedItem>{{second, SkipReason::changed()}}));
    expectEntries(f.entries(),
                  {{"trashed", first.url, 100, std::nullopt, true}, {"skipped", second.url, 100, "changed"}},
                  "trash");
    EXPECT_TRUE(fs::exists(second.url));
}

TEST(Remover, CompanionsThatChangedOrFailAreOnlyLogged) {
    Fixture f;
    writeFile(f.caches / "main/x", "x");
    writeFile(f.caches / "swapped", "old");
    auto candidate = f.candidate(f.caches / "main", 10, {f.caches / "swapped"});
    const std::int64_t present = InterruptedDeletion::allocatedBytes(candidate.url.native());
    f.open->whenAsked = [&] {
        writeFile(f.caches / "new", "new");
        // Puts a new inode under the companion's name after its identity was noted.
        fs::rename(f.caches / "new", f.caches / "swapped");
    };
    RemovalResult result = f.remover().remove({candidate}, RemovalMode::delete_);
    EXPECT_EQ(result.trashed, std::vector<CleanupCandidate>{candidate});
    EXPECT_TRUE(result.skipped.empty());
    expectEntries(f.entries(),
                  {{"deleting", candidate.url, present},
                   {"deleted", candidate.url, 10},
                   {"skipped", f.caches / "swapped", 0, "changed"}},
                  "delete");
    EXPECT_EQ(readFile(f.caches / "swapped"), "new");
}

// Companions are tried only after their item has gone. If the item fails, they stay where they are
// and get no line of their own.
TEST(Remover, FailedMoveLeavesCompanionsAlone) {
    Fixture f;
    writeFile(f.caches / "main/x", "x");
    writeFile(f.caches / "companion", "x");
    auto candidate = f.candidate(f.caches / "main", 10, {f.caches / "companion"});
    RemovalResult result =
        f.remover(std::make_shared<FailingTrasher>()).remove({candidate}, RemovalMode::trash);
    EXPECT_EQ(result.failed, std::vector<CleanupCandidate>{candidate});
    EXPECT_TRUE(result.trashed.empty());
    expectEntries(f.entries(), {{"failed", candidate.url, 10, "error:The volume is read only."}}, "trash");
    EXPECT_TRUE(fs::exists(f.caches / "main/x"));
    EXPECT_TRUE(fs::exists(f.caches / "companion"));
}

// A duplicate copy frees its allocated blocks, not its length: it is logged at them, as every other item is.
// Two copies of the same 3,000,001 bytes, one written out, one with a hole where the other holds zeros.
TEST(Remover, ADuplicateCopyIsLoggedAtItsAllocatedSize) {
    Fixture f;
    const std::int64_t length = 3'000'001;
    // Zeros everywhere but at both ends, so a copy that writes only those two bytes and leaves a
    // hole between them reads the same.
    std::string contents(static_cast<std::size_t>(length), '\0');
    contents.front() = 'a';
    contents.back() = 'z';
    writeFile(f.home / "Documents/film.mov", contents);
    const fs::path copy = f.home / "Downloads/film.mov";
    fs::create_directories(copy.parent_path());
    {
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "a", 1, 0), 1);
        // Offset 3,000,000 makes the file 3,000,001 bytes long, as the other one is, with the gap
        // before it never written.
        ASSERT_EQ(::pwrite(fd, "z", 1, length - 1), 1);
        // File systems may put off allocating blocks, so the data is flushed before the block
        // count is read.
        ASSERT_EQ(::fsync(fd), 0);
        ::close(fd);
    }
    struct stat info {};
    ASSERT_EQ(::lstat(copy.c_str(), &info), 0);
    // st_blocks counts units of 512 bytes, whatever the block size of the file system. Two blocks
    // of 4096 bytes would give 16 units, or 8192 bytes, far below the length.
    const std::int64_t allocated = static_cast<std::int64_t>(info.st_blocks) * 512;
    ASSERT_LT(allocated, length) << "the copy has a hole";

    const auto groups = DuplicateFinder{{f.home}, 1'000'000}.findGroups();
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].files.size(), 2u);
    EXPECT_EQ(groups[0].files[0].url, f.home / "Documents/film.mov") << "the copy in Downloads goes";
    // The file in Documents is the one kept, which leaves the copy as the only candidate.
    const auto candidates = groups[0].removalCandidates(groups[0].files[0].url, {copy});
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].bytes, allocated);

    const RemovalResult result = f.remover().remove(candidates, RemovalMode::trash);
    ASSERT_EQ(result.trashed.size(), 1u);
    const auto entries = f.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, copy.native());
    EXPECT_EQ(entries[0].bytes, allocated);
}

// A log that cannot be written stops deleting for good before the first deletion, while moves to the Trash,
// which can be undone, go on and are counted.
TEST(Remover, UnwritableLogStopsDeletingButNotMovingToTheTrash) {
    for (RemovalMode mode : {RemovalMode::delete_, RemovalMode::trash}) {
        SCOPED_TRACE(toRaw(mode));
        Fixture f;
        writeFile(f.dir / "blocker", "a file where the log folder should be");
        // The log's folder would have to be where a plain file stands, so it can be neither made
        // nor written to. The log is replaced before f.remover() is called, because that is when
        // the remover is given it.
        f.log = DeletionLog(f.dir / "blocker/deletions.log");
        writeFile(f.caches / "a/x", "x");
        writeFile(f.caches / "a.companion", "x");
        writeFile(f.caches / "b", "x");
        auto a = f.candidate(f.caches / "a", 1, {f.caches / "a.companion"});
        auto b = f.candidate(f.caches / "b", 2);
        // The caches folder itself, which the guard refuses. This gives the list an item with an
        // outcome to log before the first deletion.
        auto refused = f.candidate(f.caches, 3);
        auto missing = f.candidate(f.caches / "missing", 4);
        // The same path twice: the second finds it gone.
        RemovalResult result = f.remover().remove({a, refused, b, missing, b}, mode);
        if (mode == RemovalMode::delete_) {
            EXPECT_TRUE(result.trashed.empty());
            EXPECT_EQ(result.skipped, (std::vector<SkippedItem>{{refused, SkipReason::denylisted()}}));
            // What the guard let through fails as a whole, in the order given. Even the missing
            // item and the repeated one are listed as failed and not as notFound, since the run
            // stops before it gets to them.
            EXPECT_EQ(result.failed, (std::vector<CleanupCandidate>{a, b, missing, b}));
            EXPECT_EQ(result.failure, std::string(Remover::logUnwritable));
            EXPECT_EQ(result.logFailures, 1) << "the refusal's line; nothing else was tried";
            EXPECT_TRUE(fs::exists(f.caches / "a/x"));
            EXPECT_TRUE(fs::exists(f.caches / "a.companion"));
            EXPECT_TRUE(fs::exists(f.caches / "b"));
            // The checks below belong to the Trash mode only.
            continue;
        }
        EXPECT_EQ(result.trashed, (std::vector<CleanupCandidate>{a, b}));
        EXPECT_EQ(result.skipped, (std::vector<SkippedItem>{{refused, SkipReason::denylisted()},
                                                            {missing, SkipReason::notFound()},
                                                            {b, SkipReason::notFound()}}));
        EXPECT_EQ(result.failure, std::nullopt);
        // Every outcome line is counted, a companion's too: refused, a, a.companion, b, missing, b again.
        EXPECT_EQ(result.logFailures, 6);
        EXPECT_FALSE(fs::exists(f.caches / "a"));
        EXPECT_FALSE(fs::exists(f.caches / "a.companion"));
        EXPECT_FALSE(fs::exists(f.caches / "b"));
    }
}

// Another program keeps a shared lock on the log (an old, readable log it opened): the removal waits a
// bounded time for it, then fails whole with words for the user, and nothing is moved.
TEST(Remover, ALogHeldByAnotherProgramFailsTheRemovalBeforeAnythingMoves) {
    Fixture f;
    const fs::path item = f.caches / "com.example.app";
    writeFileOfSize(item / "cache.db", 4096);
    // Creates the log file, which the holder can open but not create. It is also the one entry
    // that is counted at the end.
    f.log.append({DeletionLogEntry{std::chrono::system_clock::now(), LogMode::trash, 1, LogStatus::trashed,
                                   "/earlier", std::nullopt, std::nullopt}});
    auto holder = std::make_unique<LogHolder>(f.log.fileURL);
    ASSERT_TRUE(holder->holds()) << "the other program holds the lock";

    const CleanupCandidate chosen = f.candidate(item);
    RemovalResult result = f.remover().remove({chosen}, RemovalMode::trash);
    // Lets go of the lock before the log is read again below.
    holder.reset();

    EXPECT_EQ(result.failure, "the deletion log is held by another program");
    EXPECT_EQ(result.failed, std::vector<CleanupCandidate>{chosen});
    EXPECT_TRUE(result.trashed.empty());
    EXPECT_TRUE(fs::exists(item / "cache.db"));
    EXPECT_TRUE(f.trasher->moved.empty());
    EXPECT_EQ(f.entries().size(), 1u) << "nothing written";
}

// Another program takes the log's lock just after the removal's first check, while the guard looks at what
// is open: the first deletion's line cannot be written, so nothing is deleted, and the removal stops there
// with the words instead of waiting for the lock once per item.
TEST(Remover, ALogTakenAfterTheCheckStopsTheDeletionsBeforeTheFirst) {
    Fixture f;
    f.log.append({DeletionLogEntry{std::chrono::system_clock::now(), LogMode::trash, 1, LogStatus::trashed,
                                   "/earlier", std::nullopt, std::nullopt}});
    std::vector<CleanupCandidate> chosen;
    for (int i = 0; i < 8; ++i) {
        const fs::path item = f.caches / ("com.example.app" + std::to_string(i));
        writeFileOfSize(item / "cache.db", 4096);
        // The candidate only stores the companion's path, so the file may be written just after
        // it; both exist before the removal starts.
        chosen.push_back(
            f.candidate(item, 4096, {f.caches / ("com.example.app" + std::to_string(i) + ".plist")}));
        writeFile(f.caches / ("com.example.app" + std::to_string(i) + ".plist"), "x");
    }
    // Taken once, at the first removal's check; the removal after it finds the lock free.
    std::unique_ptr<LogHolder> holder;
    bool taken = false;
    f.open->whenAsked = [&] {
        if (!taken) {
            taken = true;
            holder = std::make_unique<LogHolder>(f.log.fileURL);
        }
    };

    RemovalResult result = f.remover().remove(chosen, RemovalMode::delete_);
    // A null holder would mean that the hook never ran, and the checks below would then be about
    // an ordinary removal.
    ASSERT_TRUE(holder && holder->holds())
        << "the guard asked what is open, and the other program holds the lock";
    holder.reset();

    EXPECT_EQ(result.failure, "the deletion log is held by another program");
    // All eight count as failed, although the first line that could not be written already ended
    // the run.
    EXPECT_EQ(result.failed, chosen);
    EXPECT_TRUE(result.trashed.empty());
    for (const CleanupCandidate& item : chosen) {
        // Item and companion are both checked for each of the eight, so a deletion that went ahead
        // without its start line would show.
        EXPECT_TRUE(fs::exists(item.url / "cache.db")) << item.url;
        EXPECT_TRUE(fs::exists(item.companions[0])) << item.companions[0];
    }
    EXPECT_EQ(f.entries().size(), 1u) << "nothing written";
    // Once the lock is free again, the same removal goes through and is logged.
    RemovalResult again = f.remover().remove(chosen, RemovalMode::delete_);
    EXPECT_EQ(again.trashed, chosen);
    EXPECT_EQ(again.failure, std::nullopt);
    EXPECT_EQ(again.logFailures, 0);
    // Shows that the earlier failure came from the lock alone and left nothing behind that blocks
    // a second try.
    EXPECT_FALSE(fs::exists(chosen[0].url));
}

TEST(Remover, UnwritableLogCountsEachCompanionsLine) {
    Fixture f;
    writeFile(f.dir / "blocker", "a file where the log folder should be");
    f.log = DeletionLog(f.dir / "blocker/deletions.log");
    writeFile(f.caches / "a", "x");
    writeFile(f.caches / "a.one", "x");
    writeFile(f.caches / "a.two", "x");
    writeFile(f.caches / "b", "x");
    writeFile(f.caches / "c", "x");
    auto a = f.candidate(f.caches / "a", 1, {f.caches / "a.one", f.caches / "a.two"});
    auto b = f.candidate(f.caches / "b", 2);
    auto c = f.candidate(f.caches / "c", 3);
    RemovalResult result = f.remover().remove({a, b, c}, RemovalMode::trash);
    EXPECT_EQ(result.trashed, (std::vector<CleanupCandidate>{a, b, c}));
    // One lost line each for a, a.one, a.two, b and c, although all five were moved.
    EXPECT_EQ(result.logFailures, 5);
}

// The deletion runs with a tmpfs mounted deep inside the folder, in a private mount namespace so
// that the rest of the system does not see the mount. The findings come back as text: empty if all
// is well, starting with "skip:" if the mount could not be made, and otherwise a list of what went
// wrong.
TEST(Remover, MountInsideAFolderSurvivesADelete) {
    Fixture f;
    fs::path folder = f.caches / "com.example.app";
    writeFile(folder / "cache.db", "x");
    fs::path mountPoint = folder / "sub/mnt";
    fs::create_directories(mountPoint);
    auto candidate = f.candidate(folder, 10);

    const std::string skipped = "skip: cannot mount a tmpfs in a private mount namespace here";
    auto answer = runInPrivateMountNamespace([&] {
        std::string verdict;
        if (!mountTmpfs(mountPoint, "size=1m")) {
            return skipped;
        }
        writeFile(mountPoint / "other-disk", "precious");
        RemovalResult result = f.remover().remove({candidate}, RemovalMode::delete_);
        auto entries = f.entries();
        if (result.failed != std::vector<CleanupCandidate>{candidate} || !result.trashed.empty()) {
            verdict += "not counted as failed; ";
        }
        // Expects a start line and then a failure whose reason speaks of the mount.
        if (entries.size() != 2 || entries[0].status.rawValue != "deleting" ||
            entries[1].status.rawValue != "failed" || !entries[1].reason ||
            entries[1].reason->rfind("error:", 0) != 0 ||
            entries[1].reason->find("mounted") == std::string::npos) {
            verdict += "log entry wrong; ";
        }
        // The folder's own file has to survive too, so the mount must be found before the first
        // deletion and not on reaching it.
        if (readFile(mountPoint / "other-disk") != "precious" || readFile(folder / "cache.db") != "x") {
            verdict += "something was deleted; ";
        }
        return verdict;
    });
    // No answer at all means that the namespace could not be set up, which is treated like a
    // failed mount.
    std::string verdict = answer.value_or(skipped);
    if (verdict.rfind("skip:", 0) == 0) {
        GTEST_SKIP() << verdict;
    }
    EXPECT_EQ(verdict, "");
}

TEST(Remover, FileManagerTrasherUsesTheUsersDataFolder) {
    Fixture f;
    fs::path data = f.dir / "data";
    // Has to be set before the trasher is used, as it is what turns the user's Trash into a folder
    // of this test.
    ScopedEnvironment dataHome("XDG_DATA_HOME", data.c_str());
    // Never reach the real Trash: only go on when the user's Trash is the test's.
    if (Platform::trashFolder(Platform::userHome()) == data / "Trash/files") {
        writeFile(f.caches / "item", "x");
        auto trashed = FileManagerTrasher().trash(f.caches / "item");
        EXPECT_EQ(trashed, data / "Trash/files/item");
        EXPECT_TRUE(fs::exists(data / "Trash/info/item.trashinfo"));
        // The item has already gone, so a second move has to throw instead of returning an empty
        // result.
        EXPECT_THROW(FileManagerTrasher().trash(f.caches / "item"), Platform::TrashMoveError);
    } else {
        ADD_FAILURE() << "the user's Trash does not follow XDG_DATA_HOME";
    }
}

TEST(Remover, ANameThatIsNotUTF8IsTrashedPutBackByteForByteAndLaterPurged) {
    Fixture f;
    // The bytes FF and FE occur nowhere in valid UTF-8. The path therefore has to pass through the
    // log and the Trash record as plain bytes; any decoding on the way would make it name another
    // file.
    const std::string name = "report-\xFF\xFE.txt";
    const fs::path item = f.caches / name;
    writeFile(item, "contents");
    const TrashService trash{f.home, {}, nullptr, f.log};
    // recent() puts the newest entry first, so this is the line written last. The log must not be
    // empty.
    auto latest = [&] { return f.log.recent(1).front(); };

    // First round: to the Trash, in the history under its own bytes, and back again.
    ASSERT_EQ(f.remover().remove({f.candidate(item)}, RemovalMode::trash).trashed.size(), 1u);
    DeletionLogEntry trashed = latest();
    EXPECT_EQ(trashed.path, item.native());
    ASSERT_TRUE(trashed.trashPath);
    EXPECT_EQ(fs::path(*trashed.trashPath).filename().native(), name);
    EXPECT_TRUE(PutBack::canPutBack(trashed));
    PutBack::restore(trashed, f.log.recent(100), f.log);
    // Compares the full listing, so a second file under a re-encoded name would be noticed as
    // well.
    EXPECT_EQ(namesIn(f.caches), std::vector<std::string>{name});
    EXPECT_EQ(readFile(item), "contents");
    EXPECT_TRUE(namesIn(Platform::trashFolder(f.home)).empty());

    // Second round: to the Trash again, then deleted for good by the purge.
    ASSERT_EQ(f.remover().remove({f.candidate(item)}, RemovalMode::trash).trashed.size(), 1u);
    // Taken again because the first entry belongs to a round that is over; the check at the end
    // needs the trash path of this one.
    trashed = latest();
    // The predicate accepts each entry. The history holds two trashed lines for this file by now,
    // but it may count only once: one item and 100 bytes, the size that candidate() gives by
    // default.
    EXPECT_EQ(trash.purgeTrashedItems([](const DeletionLogEntry&) { return true; }, 100),
              (TrashService::Purged{1, 100}));
    EXPECT_TRUE(namesIn(Platform::trashFolder(f.home)).empty());
    EXPECT_TRUE(namesIn(Platform::trashFolder(f.home).parent_path() / "info").empty());
    EXPECT_EQ(latest().status, LogStatus::deleted);
    // The purge's line repeats the trash path, which ties it to the entry of the move that it
    // ends.
    EXPECT_EQ(latest().trashPath, trashed.trashPath);
}
