/*
 * Runs put back against real files: a temporary home, the Trash that belongs to it and a deletion
 * log kept beside the home. The usual path is that a helper moves an item to the Trash and builds
 * its log entry, the entries are appended and read back newest first, and PutBack::restore gets
 * the chosen entry together with that history. The outcome is then judged by what exists in the
 * home, what still lies in the Trash and which entries the log gained. The later tests turn to
 * refusals, such as altered trash paths, folders swapped for links and an origin on another file
 * system.
 */
#include "Wrenbase/Removal/PutBack.h"
#include "Platform/Trash.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace TestSupport;

namespace {

// Shared by the entries that the helpers build, which makes them one removal; a test that needs
// another removal shifts the date. It falls on a whole second, so an entry survives the trip
// through the log, which keeps whole seconds, and still equals the copy that the test holds.
const Date removalDate =
    Date(std::chrono::sys_days(std::chrono::year{2025} / 3 / 14) + std::chrono::hours(9));

// Each test gets its own home, Trash and log. The log lies in "app" beside the home, so listing or
// clearing the home leaves the history alone.
class PutBackTest : public ::testing::Test {
  protected:
    std::filesystem::path home() const { return dir.path() / "home"; }
    // Gives the path as the string that a log entry holds, so that the two can be compared
    // directly.
    std::string origin(const std::string& relative) const { return (home() / relative).native(); }

    // Puts a new item at `relative` in the home and moves it to the Trash; returns its log entry.
    DeletionLogEntry trashed(const std::string& relative, const LogStatus& status = LogStatus::trashed,
                             std::int64_t bytes = 10) {
        writeFile(home() / relative, relative);
        // The place where the item landed goes into the entry, because put back starts from the
        // entry's trash path; an entry without one cannot be put back.
        auto inTrash = Platform::moveToTrash(home() / relative, home());
        return DeletionLogEntry{removalDate,      LogMode::trash,   bytes,       status,
                                origin(relative), inTrash.native(), std::nullopt};
    }
    // Stands for an item that never moved: no bytes, no trash path, but a reason. No file is made
    // for it, so it matters only by its position between other entries.
    DeletionLogEntry skipped(const std::string& relative, const LogStatus& status = LogStatus::skipped) {
        return DeletionLogEntry{removalDate,      LogMode::trash, 0,        status,
                                origin(relative), std::nullopt,   "changed"};
    }
    // Writes the entries in order and gives the history as the application reads it, newest first.
    std::vector<DeletionLogEntry> logged(const std::vector<DeletionLogEntry>& entries) {
        log.append(entries);
        // Entries beyond the limit would be cut off at the old end, so 1000 has to stay above what
        // a test writes.
        return log.recent(1000);
    }
    // Returns what was logged since the log held `before` entries, in writing order. With 3
    // entries before and 6 now, the first 3 of the newest-first list are taken and reversed. The
    // log must not have shrunk, as the subtraction is unsigned.
    std::vector<DeletionLogEntry> newEntries(std::size_t before) {
        auto all = log.recent(1000);
        std::vector<DeletionLogEntry> added(all.begin(),
                                            all.begin() + static_cast<long>(all.size() - before));
        std::reverse(added.begin(), added.end());
        return added;
    }
    // Follows links, so a dangling link at the place counts as not back.
    bool back(const std::string& relative) const { return std::filesystem::exists(home() / relative); }

    // Has to be declared before `log`, whose initializer uses its path.
    TempDir dir;
    DeletionLog log{dir.path() / "app" / "deletions.log"};
};

// The log's view of a put back entry, without its date.
struct Logged {
    std::string status;
    std::string path;
    std::int64_t bytes;
    // Lets a test compare whole lists, so that order and number of the entries are checked along
    // with their fields.
    bool operator==(const Logged&) const = default;
};

// Checks on the way what holds for each put back entry, companions included: the put-back mode, no
// trash path and no reason. These fields are therefore left out of the result. A failed
// expectation does not end the loop, so the caller still gets the full list to compare.
std::vector<Logged> summary(const std::vector<DeletionLogEntry>& entries) {
    std::vector<Logged> out;
    for (const auto& e : entries) {
        EXPECT_EQ(e.mode, LogMode::putBack);
        EXPECT_FALSE(e.trashPath);
        EXPECT_FALSE(e.reason);
        out.push_back({e.status.rawValue, e.path, e.bytes});
    }
    return out;
}

} // namespace

// Starts from one entry that can be put back and alters one aspect per case, so a wrong answer
// points at the aspect that was misjudged.
TEST_F(PutBackTest, WhichEntriesCanBePutBack) {
    auto item = trashed("Documents/a.txt");
    struct Case {
        const char* name;
        DeletionLogEntry entry;
        bool expected;
    };
    // Works on a copy, because `item` must stay unchanged for the later cases and for the link
    // check at the end.
    auto with = [&](auto change) {
        auto copy = item;
        change(copy);
        return copy;
    };
    std::vector<Case> cases = {
        {"trashed, in the Trash, place free", item, true},
        {"mode is not looked at", with([](auto& e) { e.mode = LogMode::delete_; }), true},
        {"trashed-with", with([](auto& e) { e.status = LogStatus::trashedWith; }), false},
        {"deleted", with([](auto& e) { e.status = LogStatus::deleted; }), false},
        {"restored", with([](auto& e) { e.status = LogStatus::restored; }), false},
        {"put-back", with([](auto& e) {
             // Mode and status change together here, since this is how the entry that restore
             // writes for the item itself looks.
             e.mode = LogMode::putBack;
             e.status = LogStatus::restored;
         }),
         false},
        {"no trash path", with([](auto& e) { e.trashPath.reset(); }), false},
        {"gone from the Trash", with([&](auto& e) { e.trashPath = *e.trashPath + "-gone"; }), false},
        {"place taken", with([&](auto& e) { e.path = home(); }), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PutBack::canPutBack(c.entry), c.expected) << c.name;
        // With its place free, what lies in the Trash is what can be put back.
        EXPECT_EQ(PutBack::liesInTrash(c.entry), c.expected) << c.name;
    }
    // A dangling symbolic link takes the place too.
    std::filesystem::create_directories(home() / "Documents");
    // The target does not exist, so a check that follows the link would find the place free. The
    // link itself has to be seen.
    std::filesystem::create_symlink(home() / "nowhere", home() / "Documents" / "a.txt");
    EXPECT_FALSE(PutBack::canPutBack(item));
    // It still lies in the Trash: History keeps offering it, and the put back says the place is taken.
    EXPECT_TRUE(PutBack::liesInTrash(item));
}

// Only the main entry is passed to restore. Its two companions are found through the history,
// where they follow it as trashed-with lines of the same date.
TEST_F(PutBackTest, RestoresTheItemWithItsCompanionsAndLogsThem) {
    auto item = trashed("Projects/app", LogStatus::trashed, 300);
    // A braced list is evaluated from left to right, so the items reach the Trash in the order in
    // which they are logged.
    auto history = logged({item, trashed("Projects/app.cache", LogStatus::trashedWith, 0),
                           trashed("Projects/app.log", LogStatus::trashedWith, 0)});
    std::size_t before = history.size();

    // Rounded down before it is compared below: with a start at 10.7 s, an entry logged in the
    // same second reads 10 s and would seem to be older than the call.
    auto start = std::chrono::system_clock::now();
    EXPECT_EQ(PutBack::restore(item, history, log), PutBack::RestoreResult{true});
    EXPECT_TRUE(back("Projects/app") && back("Projects/app.cache") && back("Projects/app.log"));
    for (const auto& entry : history) {
        // Both halves have to go, the item and its info record; a record left behind would
        // describe an item that the Trash no longer holds.
        EXPECT_FALSE(std::filesystem::exists(*entry.trashPath));
        EXPECT_FALSE(std::filesystem::exists(Platform::trashInfoPath(*entry.trashPath)));
    }
    auto added = newEntries(before);
    EXPECT_EQ(summary(added), (std::vector<Logged>{{"restored", origin("Projects/app"), 300},
                                                   {"trashed-with", origin("Projects/app.cache"), 0},
                                                   {"trashed-with", origin("Projects/app.log"), 0}}));
    // The log keeps whole seconds.
    EXPECT_GE(added.front().date, std::chrono::floor<std::chrono::seconds>(start));
}

// The order of writing decides which companion belongs to which item. The run that starts at
// a/first passes over the skipped and the failed line, still takes a/first.four, and ends at
// b/second, which is a trashed item in its own right.
TEST_F(PutBackTest, CompanionsEndAtTheNextItemOfTheRemovalButNotAtSkippedOrFailedOnes) {
    auto first = trashed("a/first");
    auto second = trashed("b/second");
    auto history = logged({
        first,
        trashed("a/first.one", LogStatus::trashedWith, 0),
        skipped("a/first.two"),
        skipped("a/first.three", LogStatus::failed),
        trashed("a/first.four", LogStatus::trashedWith, 0),
        second,
        trashed("b/second.one", LogStatus::trashedWith, 0),
    });
    std::size_t before = history.size();

    EXPECT_TRUE(PutBack::restore(first, history, log).historyRecorded);
    EXPECT_TRUE(back("a/first") && back("a/first.one") && back("a/first.four"));
    EXPECT_FALSE(back("b/second") || back("b/second.one"));
    EXPECT_EQ(summary(newEntries(before)),
              (std::vector<Logged>{{"restored", origin("a/first"), 10},
                                   {"trashed-with", origin("a/first.one"), 0},
                                   {"trashed-with", origin("a/first.four"), 0}}));

    // The second item brings back only its own companion.
    history = log.recent(1000);
    // The first put back added three entries to the seven, so the count has to be taken again;
    // with the old one, newEntries would return those three as well.
    before = history.size();
    EXPECT_TRUE(PutBack::restore(second, history, log).historyRecorded);
    EXPECT_TRUE(back("b/second") && back("b/second.one"));
    // One entry for the second item and one for b/second.one.
    EXPECT_EQ(newEntries(before).size(), 2u);
}

TEST_F(PutBackTest, CompanionsOfAnotherRemovalAreNotTaken) {
    auto item = trashed("a/item");
    auto later = trashed("a/later", LogStatus::trashedWith, 0);
    // One second is enough to make it part of another removal. It still follows the item directly
    // in the log, so position alone must not tie the two together.
    later.date += std::chrono::seconds(1);
    auto history = logged({item, later});
    EXPECT_TRUE(PutBack::restore(item, history, log).historyRecorded);
    EXPECT_TRUE(back("a/item"));
    EXPECT_FALSE(back("a/later"));
}

// A taken place costs only the companion concerned: it stays in the Trash without a new log entry,
// and the companion after it still goes back.
TEST_F(PutBackTest, CompanionWhosePlaceIsTakenStaysInTheTrash) {
    auto item = trashed("a/item");
    auto taken = trashed("a/taken", LogStatus::trashedWith, 0);
    auto free = trashed("a/free", LogStatus::trashedWith, 0);
    auto history = logged({item, taken, free});
    writeFile(home() / "a" / "taken", "someone else's");
    std::size_t before = history.size();

    EXPECT_TRUE(PutBack::restore(item, history, log).historyRecorded);
    EXPECT_TRUE(back("a/item") && back("a/free"));
    EXPECT_TRUE(std::filesystem::exists(*taken.trashPath));
    // The record has to stay with the item, because an item whose record is missing can no longer
    // be put back.
    EXPECT_EQ(Platform::readTrashInfo(*taken.trashPath).value().originalPath, home() / "a" / "taken");
    EXPECT_EQ(summary(newEntries(before)), (std::vector<Logged>{{"restored", origin("a/item"), 10},
                                                                {"trashed-with", origin("a/free"), 0}}));
}

// Three nested folders are gone, so restore has to make the whole chain before it can move the
// item.
TEST_F(PutBackTest, MissingParentFolderIsCreatedAgain) {
    auto item = trashed("Deep/er/folder/item");
    auto history = logged({item});
    std::filesystem::remove_all(home() / "Deep");
    EXPECT_TRUE(PutBack::restore(item, history, log).historyRecorded);
    EXPECT_TRUE(back("Deep/er/folder/item"));
}

// Covers two kinds of refusal: notRestorable for an entry that cannot be used with the history
// given, and nameTaken for a good entry whose place has been filled. Neither moves a file or adds
// a log entry.
TEST_F(PutBackTest, NotRestorableOrNotInTheHistory) {
    auto item = trashed("a/item");
    auto companion = trashed("a/companion", LogStatus::trashedWith, 0);
    auto history = logged({item, companion});
    std::size_t before = history.size();

    struct Case {
        const char* name;
        DeletionLogEntry entry;
        std::vector<DeletionLogEntry> history;
    };
    auto otherBytes = item;
    // Path, date and trash path still match the logged entry. One byte more is enough for it not
    // to be found, so restore goes by more than the path.
    otherBytes.bytes += 1;
    std::vector<Case> cases = {
        {"not in the list passed in", item, {companion}},
        {"differs in one field", otherBytes, history},
        {"a companion on its own", companion, history},
    };
    for (const auto& c : cases) {
        try {
            PutBack::restore(c.entry, c.history, log);
            // Reached only if restore did not throw. An exception of another type is not caught
            // and fails the test by itself.
            ADD_FAILURE() << c.name;
        } catch (const PutBackError& error) {
            EXPECT_EQ(error.kind(), PutBackError::Kind::notRestorable) << c.name;
            EXPECT_NE(std::string(error.what()), "") << c.name;
        }
    }
    // Its name taken: the error says so, and nothing moves.
    writeFile(home() / "a" / "item", "new");
    try {
        PutBack::restore(item, history, log);
        ADD_FAILURE() << "put back onto a taken name";
    } catch (const PutBackError& error) {
        EXPECT_EQ(error.kind(), PutBackError::Kind::nameTaken);
        // The message names the item by its file name alone, not by its full path.
        EXPECT_EQ(std::string(error.what()),
                  "“item” can't be put back: something else now has its name in its folder.");
    }
    EXPECT_TRUE(std::filesystem::exists(*item.trashPath) && std::filesystem::exists(*companion.trashPath));
    EXPECT_EQ(log.recent(1000).size(), before);
}

// A plain file named b keeps the folder b/sub from being made for the second of three items.
// Unlike a taken name, which passes over one companion, this ends the batch: the third item stays
// in the Trash although its place is free. What went back before the failure is logged all the
// same.
TEST_F(PutBackTest, FailureStopsTheBatchAfterLoggingWhatWentBack) {
    auto item = trashed("a/item");
    auto blocked = trashed("b/sub/blocked", LogStatus::trashedWith, 0);
    auto after = trashed("a/after", LogStatus::trashedWith, 0);
    auto history = logged({item, blocked, after});
    std::size_t before = history.size();
    std::filesystem::remove_all(home() / "b");
    writeFile(home() / "b", "a file where the folder was");

    try {
        PutBack::restore(item, history, log);
        ADD_FAILURE() << "no error";
    } catch (const PutBackError& error) {
        EXPECT_EQ(error.kind(), PutBackError::Kind::cannotCreateFolder);
    }
    EXPECT_TRUE(back("a/item"));
    EXPECT_TRUE(std::filesystem::exists(*blocked.trashPath));
    EXPECT_TRUE(std::filesystem::exists(*after.trashPath));
    EXPECT_EQ(summary(newEntries(before)), (std::vector<Logged>{{"restored", origin("a/item"), 10}}));
}

// Once the files are back, a log that cannot be written is no reason to throw: restore returns
// normally, with historyRecorded false.
TEST_F(PutBackTest, LogFailureAfterACompletePutBackStillReportsTheItemsBack) {
    auto item = trashed("a/item");
    auto companion = trashed("a/companion", LogStatus::trashedWith, 0);
    auto history = logged({item, companion});
    DeletionLog broken(dir.path() / "not-a-folder" / "deletions.log");
    // A plain file now stands where the log's folder would have to be, so nothing can be appended.
    writeFile(dir.path() / "not-a-folder", "x");

    EXPECT_EQ(PutBack::restore(item, history, broken), PutBack::RestoreResult{false});
    EXPECT_TRUE(back("a/item") && back("a/companion"));
}

// A tmpfs is mounted over the folder the item came from, which puts its Trash and its origin on
// different file systems, where a rename cannot work. The item has to stay in the Trash.
TEST_F(PutBackTest, OriginOnAnotherFileSystemIsAnErrorNotACopy) {
    auto item = trashed("Volume/item");
    auto history = logged({item});
    std::filesystem::create_directories(home() / "Volume");

    // 0: refused as expected.
    auto status = exitCodeWithTmpfs({home() / "Volume"}, "", [&] {
        // The outcome leaves the lambda as a number: 1 if the item was put back, 2 for another
        // kind of error or an item that did not stay, 3 for an exception of another type.
        try {
            PutBack::restore(item, history, log);
            return 1;
        } catch (const PutBackError& error) {
            bool stayed = std::filesystem::exists(*item.trashPath) && !std::filesystem::exists(item.path);
            return error.kind() == PutBackError::Kind::otherFileSystem && stayed ? 0 : 2;
        } catch (...) {
            return 3;
        }
    });
    // No value means that the mount could not be made. That says nothing about restore, so the
    // test is skipped and does not fail.
    if (!status) {
        GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace";
    }
    EXPECT_EQ(*status, 0);
}

namespace {

// Every path under `root` with its kind, so a test can see that nothing moved.
std::vector<std::string> treeOf(const std::filesystem::path& root) {
    std::vector<std::string> out;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        // Follows links, so a link to a folder gets the slash as well.
        out.push_back(it->path().native() + (it->is_directory() ? "/" : ""));
    }
    // The order of iteration is unspecified; two listings can be compared only once they are
    // sorted.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Tries each shorter beginning of a real trash path, from the empty one to one character short.
// Some of them name things that exist, above all the Trash's own "files" folder, and taking that
// for the item would move everything in it.
TEST_F(PutBackTest, ALineCutInsideItsTrashPathIsNeverPutBack) {
    auto item = trashed("Movies/big-video.mp4");
    // A second item keeps the Trash's "files" folder non-empty, as it usually is.
    trashed("Movies/other.mp4");
    const std::filesystem::path trash = Platform::trashFolder(home()).parent_path();
    const auto before = treeOf(home());
    const std::string full = *item.trashPath;

    for (std::size_t length = 0; length < full.size(); ++length) {
        auto cut = item;
        cut.trashPath = full.substr(0, length);
        // The cut entry is logged too, so the refusal cannot come from its absence in the history.
        auto history = logged({cut});
        EXPECT_FALSE(PutBack::canPutBack(cut)) << *cut.trashPath;
        EXPECT_THROW(PutBack::restore(cut, history, log), PutBackError) << *cut.trashPath;
    }
    EXPECT_EQ(treeOf(home()), before);
    EXPECT_TRUE(std::filesystem::is_directory(trash / "files"));
}

// Each case breaks one tie between the entry, the item in the Trash and its record. Both the
// question (canPutBack) and the act (restore) have to refuse.
TEST_F(PutBackTest, OnlyAnItemOfATrashWithAMatchingRecordGoesBack) {
    struct Case {
        const char* name;
        std::function<void(DeletionLogEntry&)> change;
    };
    std::vector<Case> cases = {
        {"Trash record removed",
         [](DeletionLogEntry& e) { std::filesystem::remove(Platform::trashInfoPath(*e.trashPath)); }},
        {"Trash record names another place",
         [&](DeletionLogEntry& e) { e.path = origin("Elsewhere/big-video.mp4"); }},
        {"written with a detour",
         [](DeletionLogEntry& e) {
             // Gives files/./big-video.mp4, which leads to the same file. It is refused all the
             // same, so finding the file at the path is not enough.
             auto p = std::filesystem::path(*e.trashPath);
             e.trashPath = (p.parent_path() / "." / p.filename()).native();
         }},
        {"look-alike files folder outside a Trash",
         [&](DeletionLogEntry& e) {
             // Item and record are laid out just as in a Trash, and the record names the right
             // origin. Only the folder they lie in is wrong.
             writeFile(home() / "Projects" / "files" / "big-video.mp4", "x");
             writeFile(home() / "Projects" / "info" / "big-video.mp4.trashinfo",
                       "[Trash Info]\nPath=" + e.path + "\nDeletionDate=2025-03-14T09:26:53\n");
             e.trashPath = (home() / "Projects" / "files" / "big-video.mp4").native();
         }},
        {"relative trash path", [](DeletionLogEntry& e) { e.trashPath = "files/big-video.mp4"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = trashed("Movies/big-video.mp4");
        // Applied before logging, so that the history holds the altered entry and restore cannot
        // refuse it merely as unknown.
        c.change(item);
        auto history = logged({item});
        EXPECT_FALSE(PutBack::canPutBack(item));
        try {
            PutBack::restore(item, history, log);
            ADD_FAILURE() << "put back";
        } catch (const PutBackError& error) {
            EXPECT_NE(std::string(error.what()), "");
        }
        EXPECT_FALSE(back("Movies/big-video.mp4"));
        // Takes the Trash with it, so the next case starts without a leftover item or record of
        // the same name. The log lies outside the home and keeps growing.
        std::filesystem::remove_all(home());
    }
}

TEST_F(PutBackTest, AVolumeTrashItemGoesBackAndLosesItsRecord) {
    // A volume's own Trash, as the move would make it at a mount's top folder.
    const std::filesystem::path files = dir.path() / ("other/.Trash-" + std::to_string(::getuid())) / "files";
    writeFile(files / "item", "x");
    // The record holds an absolute path: relative_path() drops the leading slash, and the one
    // after "Path=" puts it back.
    writeFile(files.parent_path() / "info" / "item.trashinfo",
              "[Trash Info]\nPath=/" + (dir.path() / "other" / "Work" / "item").relative_path().native() +
                  "\nDeletionDate=2025-03-14T09:26:53\n");
    DeletionLogEntry item{removalDate,
                          LogMode::trash,
                          1,
                          LogStatus::trashed,
                          (dir.path() / "other" / "Work" / "item").native(),
                          (files / "item").native(),
                          std::nullopt};
    auto history = logged({item});
    // Ends the test here if the entry is refused; restore would otherwise throw and hide which
    // step went wrong.
    ASSERT_TRUE(PutBack::canPutBack(item));
    PutBack::restore(item, history, log);
    // The folder "Work" was never made by the test, so restore had to create it on this volume as
    // well.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "other" / "Work" / "item"));
    EXPECT_FALSE(std::filesystem::exists(files.parent_path() / "info" / "item.trashinfo"));
}

// The link leads to a place where the rest of the old path exists, so following it would succeed
// and quietly put the file into the wrong folder. Restore has to refuse, say that a folder is now
// a link, and leave both item and record in the Trash.
TEST_F(PutBackTest, AParentSwappedForALinkIsRefusedAndNothingLandsBehindIt) {
    const std::filesystem::path outside = dir.path() / "outside";
    struct Case {
        const char* name;
        std::filesystem::path swapped; // the folder on the way that becomes a link to `outside`
    };
    const Case cases[] = {
        {"its folder", home() / "Documents/Reports"},
        {"a folder above it", home() / "Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log, `outside` and "moved-away" of the case before along with the home.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(outside / "Reports");
        auto item = trashed("Documents/Reports/q3.pdf");
        auto history = logged({item});
        std::filesystem::rename(c.swapped, dir.path() / "moved-away");
        // If Documents is the link, it points to `outside`, and Documents/Reports leads on to
        // outside/Reports. If Reports is the link, it points there directly. Either way the old
        // path ends in the folder that is checked below.
        std::filesystem::create_directory_symlink(
            c.swapped.filename() == "Documents" ? outside : outside / "Reports", c.swapped);
        try {
            PutBack::restore(item, history, log);
            ADD_FAILURE() << "put back";
        } catch (const PutBackError& error) {
            EXPECT_NE(std::string(error.what()).find("is now a link"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(std::filesystem::exists(*item.trashPath));
        EXPECT_TRUE(std::filesystem::exists(Platform::trashInfoPath(*item.trashPath)));
        EXPECT_TRUE(namesIn(outside / "Reports").empty());
    }
}

// The same swap as a race: a child process keeps turning the folder into a link and back while
// restore runs. A round may succeed or be refused; the one thing required is that no file lands in
// `outside`.
TEST_F(PutBackTest, AParentFlippedToALinkWhilePuttingBackNeverMisplacesTheItem) {
    const std::filesystem::path outside = dir.path() / "outside";
    std::filesystem::create_directories(outside);
    int misplaced = 0;
    for (int round = 0; round < 30; ++round) {
        auto item = trashed("Documents/Reports/q3.pdf");
        auto history = logged({item});
        const std::filesystem::path reports = home() / "Documents/Reports";
        const std::filesystem::path real = home() / "Documents/real";
        pid_t flipper = startChild([&] {
            // One turn sets the real folder aside, puts the link in its place, removes the link
            // and brings the folder back. Results are ignored, since a call that fails in one turn
            // is simply tried again in the next.
            for (;;) {
                ::rename(reports.c_str(), real.c_str());
                ::symlink(outside.c_str(), reports.c_str());
                ::unlink(reports.c_str());
                ::rename(real.c_str(), reports.c_str());
            }
            // Not reached, as the loop ends only when the child is killed; it gives the lambda its
            // int return type.
            return 0;
        });
        try {
            PutBack::restore(item, history, log);
        } catch (const PutBackError&) {
            // Refused while the link stood: the item stays in the Trash.
        }
        ::kill(flipper, SIGKILL);
        // The child has to be gone before the files are counted and the home is cleared, or it
        // could still be renaming folders underneath.
        waitForExitCode(flipper);
        // `outside` is not emptied between rounds, so a misplaced file would be counted again in
        // later ones. Only zero is a pass.
        misplaced += static_cast<int>(namesIn(outside).size());
        std::filesystem::remove_all(home());
    }
    EXPECT_EQ(misplaced, 0);
}
