/*
 * Drives the service's three jobs, measuring, emptying and purging, against a Trash folder under a
 * temporary home. The fixture writes items into that folder together with their .trashinfo and
 * record, and builds log entries that point at them; a scripted Finder stands in for the
 * automation. A purge test has to place the item, append its entry to the log and then call the
 * service, because the purge starts from the log and compares it with what is on disk. Results are
 * checked twice: in the returned value, and in the files and log lines left behind. The last tests
 * swap folders, links and foreign files into place, some while the purge runs.
 */
#include "Wrenbase/Removal/TrashService.h"
#include "Platform/Trash.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/TrashError.h"
#include "Wrenbase/Removal/TrashedItems.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;
using namespace std::chrono;

namespace {

// A Finder automation that answers as told and counts its calls.
class FakeFinder : public FinderTrashing {
  public:
    // Runs before `told` is returned, so a test can clear the Trash here or throw to make the
    // emptying fail.
    std::function<void()> onEmpty = [] {};
    // Holds the bytes freed, the notes on what was left alone, and the folders acted on. Left at
    // its default, the size logged is the one passed in or found beforehand.
    FinderTrashing::Emptied told; // what emptying tells
    std::function<std::int64_t()> onSize = [] { return std::int64_t(4242); };
    int emptyCalls = 0;
    int sizeCalls = 0;

    // The call is counted before the hook runs, so one that throws still counts.
    Emptied emptyTrash() override {
        ++emptyCalls;
        onEmpty();
        return told;
    }
    std::int64_t trashSize() override {
        ++sizeCalls;
        return onSize();
    }
};

// Whole seconds, because a DeletionDate carries no fraction; the offsets in the purge cases then
// come out exact.
const Date entryDate = Date(sys_days(year{2025} / 3 / 14) + hours(9) + minutes(26) + seconds(53));

// A DeletionDate is local time without a zone, so the date is converted with localtime_r rather
// than written as UTC.
std::string localDateText(Date date) {
    std::time_t t = system_clock::to_time_t(date);
    std::tm local{};
    ::localtime_r(&t, &local);
    // The text takes 19 characters plus the terminator. strftime returns the length without the
    // terminator, which is the length the string needs.
    char buffer[32];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local));
}

// Nothing here creates the home or the log's folder, so a test starts without a Trash until it
// puts something in it.
class TrashServiceTest : public ::testing::Test {
  protected:
    // Each call builds a new service, so what carries over from one call to the next is what lies
    // on disk. A null finder means no automation: emptying is then unsupported, while measuring
    // and purging still work.
    TrashService service(std::shared_ptr<FinderTrashing> finder) const { return {home, {}, finder, log}; }
    std::filesystem::path trash() const { return Platform::trashFolder(home); }

    // An item in the Trash folder with its .trashinfo saying when it was added (absent: no DeletionDate),
    // recorded as the application records what it trashed unless `recorded` is false.
    std::string putInTrash(const std::string& name, std::optional<Date> added, bool withInfo = true,
                           bool recorded = true) {
        // The file holds 100 bytes while `entry` claims 1000 by default, so a purge total of 1000
        // per item shows that the sum comes from the log and not from the disk.
        writeFileOfSize(trash() / name, 100);
        if (recorded) {
            // The record is made by examining the item itself through its folder's descriptor, so
            // the file has to be written before this.
            Platform::FileDescriptor files(::open(trash().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            TrashedItems::beside(log).append(
                *TrashedItem::examine(files.get(), name, (trash() / name).native()));
        }
        // Path names the same original location that `entry` gives for this name, so the log line
        // and the .trashinfo agree unless a test changes one of them.
        if (withInfo) {
            std::string info = "[Trash Info]\nPath=" + (home / "Documents" / name).native() + "\n";
            if (added) {
                info += "DeletionDate=" + localDateText(*added) + "\n";
            }
            writeFile(Platform::trashInfoPath(trash() / name), info);
        }
        return (trash() / name).native();
    }
    // The date is fixed, so the gap between logging and trashing is set by the `added` given to
    // `putInTrash`. The bytes are a claim, not a measurement.
    DeletionLogEntry entry(const std::string& name, std::optional<std::string> trashPath,
                           const LogStatus& status = LogStatus::trashed, std::int64_t bytes = 1000) const {
        return {entryDate, LogMode::trash, bytes, status, (home / "Documents" / name).native(),
                trashPath, std::nullopt};
    }

    // Has to stay the first of these members: `home` and `log` take their paths from it while they
    // are being initialised.
    TempDir dir;
    std::filesystem::path home = dir.path() / "home";
    DeletionLog log{dir.path() / "app" / "deletions.log"};
};

// With this predicate, whatever a purge leaves in place was held back by the service's own checks.
bool acceptAll(const DeletionLogEntry&) {
    return true;
}

// Writes past TrashedItems, so the bytes land as given and no rotation happens on the way.
void appendRaw(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

} // namespace

// The Finder is not asked when the folder can be read, and a service without a Finder arrives at
// the same number.
TEST_F(TrashServiceTest, SizeIsMeasuredWhenTheTrashCanBeListed) {
    writeFileOfSize(trash() / "big", 40000);
    auto finder = std::make_shared<FakeFinder>();
    auto size = service(finder).trashSize();
    ASSERT_TRUE(size);
    EXPECT_GE(*size, 40000);
    EXPECT_EQ(finder->sizeCalls, 0);
    EXPECT_EQ(service(nullptr).trashSize(), size);
}

// Without a folder to measure, the Finder's answer is used. With no Finder, or one that throws,
// the size is absent: neither a TrashError nor another exception reaches the caller.
TEST_F(TrashServiceTest, SizeComesFromTheFinderWhenTheTrashCannotBeListed) {
    auto finder = std::make_shared<FakeFinder>();
    EXPECT_EQ(service(finder).trashSize(), 4242); // no Trash folder yet
    EXPECT_FALSE(service(nullptr).trashSize());
    finder->onSize = []() -> std::int64_t { throw TrashError::automationDenied(); };
    EXPECT_FALSE(service(finder).trashSize());
    finder->onSize = []() -> std::int64_t { throw std::runtime_error("no number"); };
    EXPECT_FALSE(service(finder).trashSize());
}

TEST_F(TrashServiceTest, EmptyingLogsTheSizeOnceTheFinderEmptiedTheTrash) {
    struct Case {
        const char* name;
        bool trashExists;
        // Zero is a known size and differs from absent, which makes the service find the size
        // itself.
        std::optional<std::int64_t> passed;
        bool finderSizeFails;
        std::optional<std::int64_t> logged; // absent: measured, above 0
    };
    std::vector<Case> cases = {
        {"size passed in", true, 1234, false, 1234},
        {"zero passed in", false, 0, false, 0},
        {"measured before emptying", true, std::nullopt, false, std::nullopt},
        {"unknown size", false, std::nullopt, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Log and home both go, so that `recent` returns this case's line alone and the Trash
        // exists only where the case asks for it.
        std::filesystem::remove_all(dir.path() / "app");
        std::filesystem::remove_all(home);
        if (c.trashExists) {
            writeFileOfSize(trash() / "item", 20000);
        }
        auto finder = std::make_shared<FakeFinder>();
        // Takes the files away during the emptying. A size measured afterwards would miss the
        // 20000 bytes, so the third case passes only if the measuring comes first.
        finder->onEmpty = [&] { std::filesystem::remove_all(trash()); };
        if (c.finderSizeFails) {
            finder->onSize = []() -> std::int64_t { throw std::runtime_error("no"); };
        }
        // Rounded down so that an entry dated to the whole second, written within this same
        // second, doesn't compare as earlier.
        auto before = floor<seconds>(system_clock::now());
        EXPECT_TRUE(service(finder).emptyTrash(c.passed).logged);
        EXPECT_EQ(finder->emptyCalls, 1);
        // A size passed in, zero included, spares the Finder the question.
        if (c.passed) {
            EXPECT_EQ(finder->sizeCalls, 0);
        }
        auto entries = log.recent(10);
        ASSERT_EQ(entries.size(), 1u);
        const auto& e = entries.front();
        EXPECT_EQ(e.mode, LogMode::emptyTrash);
        EXPECT_EQ(e.status, LogStatus::trashed);
        EXPECT_EQ(e.path, trash().native());
        EXPECT_FALSE(e.trashPath);
        EXPECT_FALSE(e.reason);
        EXPECT_GE(e.date, before);
        if (c.logged) {
            EXPECT_EQ(e.bytes, *c.logged);
        } else {
            // Just a lower bound, as the case fixes the file's length and not the exact figure the
            // measuring gives.
            EXPECT_GE(e.bytes, 20000);
        }
    }
}

TEST_F(TrashServiceTest, WhatTheFinderSaysItDeletedIsWhatEmptyingFreed) {
    // The size known from the last scan is stale: what was deleted is logged and given back.
    auto finder = std::make_shared<FakeFinder>();
    finder->told = {63'000'000,
                    {"The Trash “/media/stick/.Trash-1000” was left alone: it belongs to another user."},
                    std::nullopt};
    // The 63,000,000 told by the Finder wins over the 12,000,000 passed in, both in the result and
    // in the log, and the note about the folder left alone is handed on unchanged.
    EXPECT_EQ(service(finder).emptyTrash(12'000'000),
              (TrashService::Emptied{true, 63'000'000, finder->told.leftAlone}));
    EXPECT_EQ(log.recent(1).at(0).bytes, 63'000'000);
}

// The emptying's line names a Trash folder it acted on, never one it left alone: the home's when it emptied
// it, else the first it did; no line when it acted on none.
TEST_F(TrashServiceTest, TheEmptyingsLineNamesOnlyATrashItActedOn) {
    const std::filesystem::path homeTrash = Platform::trashFolder(home);
    const std::filesystem::path stick = "/media/stick/.Trash-1000/files";
    struct Case {
        const char* name;
        std::optional<std::vector<std::filesystem::path>> actedOn;
        std::optional<std::filesystem::path> logged;
    };
    // An absent list and an empty one mean different things. Absent: the automation doesn't say,
    // and the home Trash is named. Empty: it acted on no folder, so there is no path to log.
    const Case cases[] = {
        {"the automation tells none", std::nullopt, homeTrash},
        {"the home Trash and a volume's", std::vector{homeTrash, stick}, homeTrash},
        {"a refused home Trash beside a volume's", std::vector{stick}, stick},
        {"a refused home Trash alone", std::vector<std::filesystem::path>{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(log.fileURL.parent_path());
        auto finder = std::make_shared<FakeFinder>();
        finder->told = {1000, {}, c.actedOn};
        // `logged` is true even in the last case, where no line is written: having nothing to log
        // doesn't count as a failure to log.
        EXPECT_EQ(service(finder).emptyTrash(1000), (TrashService::Emptied{true, 1000, {}}));
        const std::vector<DeletionLogEntry> lines = log.recent(10);
        if (!c.logged) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].mode, LogMode::emptyTrash);
        EXPECT_EQ(lines[0].path, c.logged->native());
    }
}

TEST_F(TrashServiceTest, EmptyingFailures) {
    // Turns the exception into a value that can be compared. If nothing is thrown the optional
    // stays empty, which doesn't equal the expected error.
    EXPECT_EQ(([&] {
                  try {
                      service(nullptr).emptyTrash(0);
                  } catch (const TrashError& error) {
                      return std::optional<TrashError>(error);
                  }
                  return std::optional<TrashError>();
              }()),
              TrashError::unsupported());

    struct Case {
        const char* name;
        std::function<void()> fails;
        TrashError expected;
    };
    // A TrashError passes through as it is; another exception becomes scriptFailed carrying its
    // text, as "timed out" does here.
    std::vector<Case> cases = {
        {"automation refused", [] { throw TrashError::automationDenied(); }, TrashError::automationDenied()},
        {"script failed", [] { throw TrashError::scriptFailed("Finder got an error."); },
         TrashError::scriptFailed("Finder got an error.")},
        {"other error", [] { throw std::runtime_error("timed out"); }, TrashError::scriptFailed("timed out")},
    };
    for (const auto& c : cases) {
        auto finder = std::make_shared<FakeFinder>();
        finder->onEmpty = c.fails;
        try {
            service(finder).emptyTrash(5);
            // Reached only if the emptying returned instead of throwing.
            ADD_FAILURE() << c.name;
        } catch (const TrashError& error) {
            EXPECT_EQ(error, c.expected) << c.name;
            EXPECT_EQ(std::string(error.what()), std::string(c.expected.what())) << c.name;
        }
    }
    // None of the failed attempts above may leave a line claiming that the Trash was emptied.
    EXPECT_TRUE(log.recent(10).empty());
}

TEST_F(TrashServiceTest, ErrorTexts) {
    EXPECT_STREQ(TrashError::unsupported().what(), "This version of Spacewren can't empty the Trash.");
    EXPECT_STREQ(TrashError::automationDenied().what(),
                 "Spacewren isn't allowed to control the file manager. Turn it on in Privacy & Security › "
                 "Automation.");
    EXPECT_STREQ(TrashError::scriptFailed("as given").what(), "as given");
    // The message takes part in the comparison, so two script failures are equal only when their
    // texts are.
    EXPECT_NE(TrashError::scriptFailed("a"), TrashError::scriptFailed("b"));
    EXPECT_NE(TrashError::unsupported(), TrashError::automationDenied());
}

TEST_F(TrashServiceTest, EmptiedTrashWhoseLogCannotBeWrittenReportsFalse) {
    // A plain file at the folder's path keeps the log's folder from being created, which holds
    // even for root, whom permission bits would not stop.
    writeFile(dir.path() / "app", "a file where the log folder should be");
    auto finder = std::make_shared<FakeFinder>();
    // The emptying itself still succeeds and reports its 7 bytes; only `logged` tells that the
    // line is missing.
    EXPECT_EQ(service(finder).emptyTrash(7), (TrashService::Emptied{false, 7, {}}));
    EXPECT_EQ(finder->emptyCalls, 1);
}

TEST_F(TrashServiceTest, PurgeDeletesOnlyWhatThisApplicationPutDirectlyInTheTrash) {
    std::filesystem::create_directories(dir.path() / "volume" / ".Trash-0" / "files");
    struct Case {
        const char* name;
        DeletionLogEntry entry;
        bool deleted;
    };
    // The dates probe both ends of the accepted window around the logged time: 1 s before and 599
    // s after are in, 2 s before and 600 s after are out. Most other cases match on the date and
    // break one other condition. The files are created while this list is being built.
    std::vector<Case> cases = {
        {"added 1 s before", entry("a", putInTrash("a", entryDate - seconds(1))), true},
        {"added as logged", entry("b", putInTrash("b", entryDate)), true},
        {"added 599 s after", entry("c", putInTrash("c", entryDate + seconds(599))), true},
        {"added 2 s before", entry("d", putInTrash("d", entryDate - seconds(2))), false},
        {"added 600 s after", entry("e", putInTrash("e", entryDate + seconds(600))), false},
        {"added a day after", entry("f", putInTrash("f", entryDate + hours(24))), false},
        {"no .trashinfo", entry("g", putInTrash("g", entryDate, false)), false},
        {"not recorded when trashed", entry("o", putInTrash("o", entryDate, true, false)), false},
        {"no DeletionDate", entry("h", putInTrash("h", std::nullopt)), false},
        {"inside a folder of the Trash", entry("i", putInTrash("folder/i", entryDate)), false},
        {"in another volume's Trash", entry("j", (dir.path() / "volume/.Trash-0/files/j").native()), false},
        {"no trash path", entry("k", std::nullopt), false},
        {"deleted", entry("l", putInTrash("l", entryDate), LogStatus::deleted), false},
        {"skipped", entry("m", putInTrash("m", entryDate), LogStatus::skipped), false},
        {"restored", entry("n", putInTrash("n", entryDate), LogStatus::restored), false},
        {"predicate refuses", entry("refused", putInTrash("refused", entryDate)), false},
        {"companion", entry("p", putInTrash("p", entryDate), LogStatus::trashedWith, 0), true},
    };
    // Written by hand because `putInTrash` fills only the home's Trash. Its DeletionDate fits the
    // entry, so the date is no reason to spare it.
    writeFile(dir.path() / "volume/.Trash-0/files/j", "x");
    writeFile(dir.path() / "volume/.Trash-0/info/j.trashinfo",
              "[Trash Info]\nPath=/x/j\nDeletionDate=" + localDateText(entryDate) + "\n");
    // Put back, or renamed inside the Trash: the item is gone from its trash path.
    auto putBack = entry("q", putInTrash("q", entryDate));
    std::filesystem::remove(*putBack.trashPath);
    std::filesystem::remove(Platform::trashInfoPath(*putBack.trashPath));
    auto renamed = entry("r", putInTrash("r", entryDate));
    // The file lives on under a new name while its .trashinfo keeps the old one. The purge must
    // neither count it nor go looking for it.
    std::filesystem::rename(*renamed.trashPath, trash() / "r 2");

    std::vector<DeletionLogEntry> written;
    for (const auto& c : cases) {
        written.push_back(c.entry);
    }
    written.push_back(putBack);
    written.push_back(renamed);
    log.append(written);

    auto before = floor<seconds>(system_clock::now());
    // The limit of 20000 is far above the 19 entries written, so it plays no part in what is kept
    // here.
    auto purged = service(nullptr).purgeTrashedItems(
        [](const DeletionLogEntry& e) { return !e.path.ends_with("refused"); }, 20000);
    // Four files go but three are counted: a, b and c at 1000 bytes each. The companion p, logged
    // with 0 bytes, adds to neither number.
    EXPECT_EQ(purged, (TrashService::Purged{3, 3000}));

    std::vector<DeletionLogEntry> expected;
    // Backwards, because the purge goes from the newest entry to the oldest and writes its lines
    // in that order: p, c, b, a.
    for (auto c = cases.rbegin(); c != cases.rend(); ++c) {
        if (!c->entry.trashPath) {
            continue;
        }
        std::filesystem::path item = *c->entry.trashPath;
        EXPECT_EQ(std::filesystem::exists(item), !c->deleted) << c->name;
        if (c->deleted) {
            EXPECT_FALSE(std::filesystem::exists(Platform::trashInfoPath(item))) << c->name;
            // A purged item gets a new line with the old one's bytes and paths; trashed turns into
            // deleted, and trashedWith into deletedWith. The date is left blank here and compared
            // separately.
            expected.push_back(
                {Date{}, LogMode::purge, c->entry.bytes,
                 c->entry.status == LogStatus::trashed ? LogStatus::deleted : LogStatus::deletedWith,
                 c->entry.path, c->entry.trashPath, std::nullopt});
        }
    }
    EXPECT_TRUE(std::filesystem::exists(trash() / "r 2"));

    // Newest first in the log: the purge's entries, made in the order the log was read (newest first).
    auto all = log.recent(100);
    // 19 lines written by the test plus 4 by the purge. A refused item adds no line.
    ASSERT_EQ(all.size(), written.size() + expected.size());
    std::vector<DeletionLogEntry> added(all.begin(), all.begin() + static_cast<long>(expected.size()));
    std::reverse(added.begin(), added.end());
    // One purge stamps its lines with a single date, so the first can stand for the rest. Each is
    // blanked below to match `expected`.
    const Date purgeDate = added.front().date;
    EXPECT_GE(purgeDate, before);
    for (auto& e : added) {
        EXPECT_EQ(e.date, purgeDate);
        e.date = Date{};
    }
    EXPECT_EQ(added, expected);
}

TEST_F(TrashServiceTest, PurgeLooksOnlyAtTheNewestEntries) {
    auto older = entry("older", putInTrash("older", entryDate));
    auto newer = entry("newer", putInTrash("newer", entryDate));
    log.append({older, newer});
    // With a limit of 1 only the last appended entry is looked at, so the older item stays
    // although it would qualify.
    EXPECT_EQ(service(nullptr).purgeTrashedItems(acceptAll, 1), (TrashService::Purged{1, 1000}));
    EXPECT_TRUE(std::filesystem::exists(*older.trashPath));
    EXPECT_FALSE(std::filesystem::exists(*newer.trashPath));
    // Nothing left to purge: nothing is written.
    auto count = log.recent(100).size();
    // The newest line is now the one the first purge wrote, and it uses up the limit of 1, so the
    // older item is still out of reach.
    EXPECT_EQ(service(nullptr).purgeTrashedItems(acceptAll, 1), (TrashService::Purged{0, 0}));
    EXPECT_EQ(log.recent(100).size(), count);
}

TEST_F(TrashServiceTest, PurgeWithAnUnwritableLogStillDeletes) {
    auto item = entry("item", putInTrash("item", entryDate));
    log.append({item});
    // The entry stays readable in the older generation; the current file cannot be opened for writing.
    std::filesystem::rename(log.fileURL, log.olderGenerationURL());
    // A directory at the log's path makes opening it for writing fail, whoever runs the test.
    std::filesystem::create_directories(log.fileURL);
    // The missing log line changes neither the deletion nor the numbers returned.
    EXPECT_EQ(service(nullptr).purgeTrashedItems(acceptAll, 100), (TrashService::Purged{1, 1000}));
    EXPECT_FALSE(std::filesystem::exists(*item.trashPath));
}

TEST_F(TrashServiceTest, PurgeNeverDeletesThroughALinkNorAnItemItsRecordDoesNotName) {
    const std::filesystem::path outside = dir.path() / "Documents";
    struct Case {
        const char* name;
        std::function<void()> hostile; // done after the item was trashed and logged
    };
    // In the two link cases a file of the same name waits behind the link, so a purge that
    // followed the path would delete the user's document.
    const Case cases[] = {
        {"files swapped for a link",
         [&] {
             std::filesystem::rename(trash(), trash().parent_path() / "real");
             std::filesystem::create_directory_symlink(outside, trash());
         }},
        {"the Trash swapped for a link",
         [&] {
             // The .trashinfo files are copied along, so date and original path still fit. What
             // differs is that the path now leads through links to the document.
             std::filesystem::rename(trash().parent_path(), dir.path() / "real");
             std::filesystem::create_directories(dir.path() / "fake/info");
             std::filesystem::copy(dir.path() / "real/info", dir.path() / "fake/info");
             std::filesystem::create_directory_symlink(outside, dir.path() / "fake/files");
             std::filesystem::create_directory_symlink(dir.path() / "fake", trash().parent_path());
         }},
        {"another item under its name",
         [&] {
             // The newcomer has the same name and the same DeletionDate; its Path and the file
             // itself are what differ.
             std::filesystem::remove(trash() / "item");
             writeFile(Platform::trashInfoPath(trash() / "item"),
                       "[Trash Info]\nPath=/elsewhere/item\nDeletionDate=" + localDateText(entryDate) + "\n");
             writeFile(trash() / "item", "someone else's");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the links and moved folders of the previous case too. remove_all deletes a link
        // without following it, and the writes below create their folders again.
        std::filesystem::remove_all(dir.path());
        writeFile(outside / "item", "keep");
        auto logged = entry("item", putInTrash("item", entryDate));
        log.append({logged});
        c.hostile();
        EXPECT_EQ(service(nullptr).purgeTrashedItems(acceptAll, 100), (TrashService::Purged{0, 0}));
        EXPECT_EQ(readFile(outside / "item"), "keep");
    }
}

TEST_F(TrashServiceTest, PurgeWhileFilesIsFlippedToALinkLosesNothingBehindIt) {
    const std::filesystem::path outside = dir.path() / "Documents";
    // Written once, before the rounds, so a file lost in any round is still missing at the final
    // count.
    for (int i = 0; i < 40; ++i) {
        writeFile(outside / ("item" + std::to_string(i)), "keep");
    }
    // Whether a swap falls between a check and a deletion is a matter of timing; repeating gives
    // it more chances.
    for (int round = 0; round < 10; ++round) {
        std::filesystem::remove_all(trash().parent_path());
        std::vector<DeletionLogEntry> entries;
        for (int i = 0; i < 40; ++i) {
            const std::string name = "item" + std::to_string(i);
            entries.push_back(entry(name, putInTrash(name, entryDate)));
        }
        log.append(entries);
        const std::filesystem::path files = trash();
        const std::filesystem::path real = trash().parent_path() / "real";
        // A separate process, so the swapping goes on while the purge is in the middle of its
        // work. The loop has no end of its own: the kill below stops it, possibly halfway through
        // a swap.
        pid_t flipper = startChild([&] {
            for (;;) {
                ::rename(files.c_str(), real.c_str());
                ::symlink(outside.c_str(), files.c_str());
                ::unlink(files.c_str());
                ::rename(real.c_str(), files.c_str());
            }
            return 0;
        });
        // The result is ignored, as the number of items deleted depends on where the flipping
        // stood. What counts is that nothing behind the link is lost.
        service(nullptr).purgeTrashedItems(acceptAll, 100);
        ::kill(flipper, SIGKILL);
        // Waits until the child is gone, so it can't rename anything while the next round clears
        // the folder.
        waitForExitCode(flipper);
    }
    EXPECT_EQ(namesIn(outside).size(), 40u);
}

TEST_F(TrashServiceTest, PurgeDeletesNoneOfAFolderSwappedInForFilesUnderTheSameNames) {
    // The user's own project folder holds files named as the trashed items; it is put in place of the
    // Trash's "files", once and then again and again while the purge runs.
    const std::filesystem::path project = dir.path() / "project";
    // Next to "files", so moving the folder there is a plain rename within one file system.
    const std::filesystem::path aside = trash().parent_path() / "aside";
    constexpr int count = 100;
    for (int round = 0; round < 11; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(trash().parent_path());
        std::filesystem::remove_all(project);
        std::vector<DeletionLogEntry> entries;
        for (int i = 0; i < count; ++i) {
            const std::string name = "file" + std::to_string(i);
            entries.push_back(entry(name, putInTrash(name, entryDate)));
            writeFile(project / name, "keep");
        }
        log.append(entries);
        // Round 0 swaps the folder once and leaves it; the other ten swap it while the purge runs.
        if (round == 0) {
            std::filesystem::rename(trash(), aside);
            // Names, .trashinfo files and log entries all still fit the project's files. Only the
            // records, made from the trashed files themselves, can tell the two apart.
            std::filesystem::rename(project, trash());
            EXPECT_EQ(service(nullptr).purgeTrashedItems(acceptAll, 20'000), (TrashService::Purged{0, 0}));
            EXPECT_EQ(namesIn(trash()).size(), std::size_t(count));
            continue;
        }
        const std::filesystem::path files = trash();
        pid_t swapper = startChild([&] {
            for (;;) {
                ::rename(files.c_str(), aside.c_str());
                ::rename(project.c_str(), files.c_str());
                ::rename(files.c_str(), project.c_str());
                ::rename(aside.c_str(), files.c_str());
            }
            return 0;
        });
        service(nullptr).purgeTrashedItems(acceptAll, 20'000);
        ::kill(swapper, SIGKILL);
        waitForExitCode(swapper);
        // Wherever the swap stopped, the project folder stands under one of the three names, whole.
        std::size_t kept = 0;
        for (const std::filesystem::path& folder : {project, files, aside}) {
            if (!std::filesystem::is_directory(folder)) {
                continue;
            }
            for (const auto& name : namesIn(folder)) {
                // The content separates the two sets: project files read "keep", while the trashed
                // ones are 100 bytes long. The sum over the three folders must therefore be 100
                // wherever the swap was cut off.
                if (std::filesystem::is_regular_file(folder / name) && readFile(folder / name) == "keep") {
                    ++kept;
                }
            }
        }
        EXPECT_EQ(kept, std::size_t(count));
    }
}

// Whatever became of the records file (or the log) since the last write, the next trashed item is purged when
// its time comes, or what stood in the file's place is set aside and said so; nothing is written through it.
TEST_F(TrashServiceTest, EachTrashedItemIsPurgedOnTimeWhateverStandsInTheRecordsPlace) {
    const std::filesystem::path outside = dir.path() / "Documents/letter.txt";
    const std::string letter = "Dear reader,\n";
    // Fills the records past their rotation with records of items long gone, then writes one more: a
    // rotation.
    auto rotate = [&](const TrashedItems& records) {
        // Each line has the tab-separated form of a record. The loop runs until the filler alone
        // is larger than rotationSize.
        std::string filler;
        for (int i = 0; filler.size() <= std::size_t(TrashedItems::rotationSize); ++i) {
            filler += "/gone/files/f" + std::to_string(i) + "\t1\t2\t32768\t-\n";
        }
        appendRaw(records.fileURL, filler);
        // Goes through `append`, unlike the filler, since the raw write above can't set off a
        // rotation. Octal 0100000 is the 32768 of the filler lines.
        records.append(TrashedItem{"/gone/files/last", 1, 3, 0100000, std::nullopt});
    };
    // What may stand in the place of either file.
    const auto aLink = [&](const std::filesystem::path& file) {
        std::filesystem::create_symlink(outside, file);
    };
    // Opening a FIFO for writing normally blocks until a reader appears, so code that opened it
    // carelessly would hang here instead of failing.
    const auto aFifo = [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); };
    // Another name of the document itself: appending would write into it, and a chmod change its mode.
    const auto aHardLink = [&](const std::filesystem::path& file) {
        std::filesystem::create_hard_link(outside, file);
    };
    const auto anotherUsersFile = [](const std::filesystem::path& file) {
        writeFile(file, "/t/files/x\t1\t2\t32768\t-\n");
        // Giving a file to another user needs root's rights; without them this assertion fails.
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    };
    struct Case {
        const char* name;
        bool inTheLog; // the deletion log rather than the records
        std::function<void(const std::filesystem::path&)> before;
        std::function<void(const TrashedItems&)> after; // what happens to the records after the item
        bool setAside = false;
    };
    // After a cut line or garbage, the next record must not run together with the unfinished one,
    // or the item would not be found. After two rotations its record must still be there, though
    // it is older than all the filler.
    const std::vector<Case> cases = {
        {"a cut last line",
         false,
         [](const std::filesystem::path& file) {
             writeFile(file, "/t/files/x\t1\t2\t32768\t-\n/t/files/y\t1\t2\t3");
         },
         {}},
        {"garbage without a line feed",
         false,
         [](const std::filesystem::path& file) {
             writeFile(file, "\x01\xFF"
                             "garbage\tand more");
         },
         {}},
        {"two rotations", false, [](const std::filesystem::path&) {},
         [&](const TrashedItems& records) {
             rotate(records);
             rotate(records);
         }},
        {"a link to a document", false, aLink, {}, true},
        {"a FIFO", false, aFifo, {}, true},
        {"another user's file", false, anotherUsersFile, {}, true},
        {"a hard link to a document", false, aHardLink, {}, true},
        {"the log a link to a document", true, aLink, {}, true},
        {"the log a FIFO", true, aFifo, {}, true},
        {"the log another user's file", true, anotherUsersFile, {}, true},
        {"the log a hard link to a document", true, aHardLink, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path() / "app");
        std::filesystem::remove_all(home);
        // Needed first, since creating a link or a FIFO doesn't create the folder it goes into.
        std::filesystem::create_directories(dir.path() / "app");
        writeFile(outside, letter);
        // Sets the mode explicitly, so the check at the end depends neither on the umask nor on an
        // earlier case.
        ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
        const TrashedItems records = TrashedItems::beside(log);
        c.before(c.inTheLog ? log.fileURL : records.fileURL);

        // Covers both writes, the record made by `putInTrash` and the log line, so the message is
        // caught whichever file was replaced.
        testing::internal::CaptureStderr();
        const DeletionLogEntry trashed = entry("item", putInTrash("item", entryDate));
        log.append({trashed});
        if (c.after) {
            c.after(records);
        }
        const std::string said = testing::internal::GetCapturedStderr();

        // Holds in all cases: whatever stood there before, the item trashed afterwards is found
        // and purged.
        EXPECT_EQ(service(nullptr).purgeTrashedItems(acceptAll, 20'000), (TrashService::Purged{1, 1000}));
        EXPECT_FALSE(std::filesystem::exists(*trashed.trashPath));
        EXPECT_EQ(readFile(outside), letter);
        struct stat document {};
        ASSERT_EQ(::stat(outside.c_str(), &document), 0);
        EXPECT_EQ(document.st_mode & 0777, 0644u) << "the document's mode is its own";
        // Checked both ways: damaged content or a rotation must not be reported as something set
        // aside.
        EXPECT_EQ(said.find("set aside") != std::string::npos, c.setAside) << said;
        if (c.setAside) {
            const std::filesystem::path file = c.inTheLog ? log.fileURL : records.fileURL;
            // symlink_status looks at the path itself. A plain status would follow a link left in
            // place and take the document for the new file.
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
            std::filesystem::path aside = file;
            // += adds to the file name without a separator: deletions.log becomes
            // deletions.log.set-aside in the same folder.
            aside += ".set-aside";
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside)));
        }
    }
}
