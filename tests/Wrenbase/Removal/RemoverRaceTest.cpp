/*
 * Lets the remover work against a thread that keeps exchanging the candidates' folder with a link
 * to a decoy folder. Candidates with one companion each are removed one call at a time, in both
 * modes and with or without stamps. Once the thread has ended and the real folder is back under
 * its name, the decoy, the Trash and the log are compared with what each call returned. A removal
 * may succeed or be refused, but result, disk and log have to agree.
 */
#include "Wrenbase/Removal/InterruptedDeletion.h"
#include "Wrenbase/Removal/Remover.h"

#include "Platform/Trash.h"
#include "Support/FakeProviders.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Scan/FileStamp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <stdio.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// Moves items into the freedesktop Trash of a test home, relative to the folder the remover opened.
struct RaceTrasher : Trashing {
    fs::path home;
    explicit RaceTrasher(fs::path home) : home(std::move(home)) {}
    std::optional<fs::path> trash(const fs::path& url) const override {
        return Platform::moveToTrash(url, home);
    }
    // Hands on the open folder, the name in it and the expected identity. Going by `url` alone
    // would look the parent up again and could pass through the swapped link.
    std::optional<fs::path> trashAt(int folderFd, const std::string& name, const fs::path& url,
                                    Platform::FileIdentity expected) const override {
        return Platform::moveToTrashAt(folderFd, name, url, home, expected);
    }
};

// Looks at the entry itself and does not follow a link. An item that cannot be read gives 0, so a
// decoy item that vanished no longer matches its recorded inode.
std::uint64_t inodeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_ino) : 0;
}

struct RaceCase {
    RemovalMode mode;
    bool stamped;
};

// GoogleTest finds this function through the parameter's namespace and uses it to print the case.
void PrintTo(const RaceCase& race, std::ostream* out) {
    *out << (race.mode == RemovalMode::trash ? "trash" : "delete") << (race.stamped ? ", stamped" : "");
}

class RemoverParentSwapRace : public ::testing::TestWithParam<RaceCase> {};

// A racing program swaps the folder that holds the candidates with a link to a decoy folder holding items of
// the same names, back and forth, while the remover works through them one call at a time. Whatever the
// timing, nothing in the decoy is ever touched, and each candidate is either removed from the real folder
// or left there with a logged refusal.
TEST_P(RemoverParentSwapRace, NeverTouchesTheDecoyAndLogsEveryRefusal) {
    const RaceCase race = GetParam();
    constexpr int count = 200;
    TempDir dir;
    fs::path home = dir / "home";
    fs::path caches = home / "Library/Caches";
    fs::path parent = caches / "app";
    fs::path swapped = caches / "app.swap";
    fs::path decoy = home / "decoy";
    fs::create_directories(parent);
    fs::create_directories(decoy);
    fs::create_directory_symlink(decoy, swapped);

    std::vector<CleanupCandidate> candidates;
    std::map<std::string, std::uint64_t> decoyInodes;
    for (int i = 0; i < count; ++i) {
        std::string name = "item-" + std::to_string(i);
        writeFile(parent / name, "real");
        writeFile(parent / (name + ".companion"), "real");
        writeFile(decoy / name, "decoy");
        writeFile(decoy / (name + ".companion"), "decoy");
        // Kept because the contents alone would not reveal a decoy item that was removed and
        // written again.
        decoyInodes[name] = inodeOf(decoy / name);
        decoyInodes[name + ".companion"] = inodeOf(decoy / (name + ".companion"));
        CleanupCandidate candidate(parent / name, 4, CleanupKind::appCaches, RebuildCost::automatic,
                                   std::nullopt, std::nullopt, true, std::nullopt,
                                   {parent / (name + ".companion")});
        if (race.stamped) {
            // Read before the swapping starts, so the stamp describes the real file and never the
            // decoy.
            candidate.stamp = FileStamp::read(parent / name);
            ASSERT_TRUE(candidate.stamp);
        }
        candidates.push_back(std::move(candidate));
    }

    DeletionLog log{home / "deletions.log"};
    Remover remover(SafetyGuard(home, {}, Protections::active({}), std::make_shared<FakeRunningApps>(),
                                std::make_shared<FakeProcessNames>(), std::make_shared<FakeOpenFiles>()),
                    std::make_shared<RaceTrasher>(home), log);

    // Shared with the swapping thread, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop.load()) {
            // Exchanges the two names in one step, so `parent` is at each moment either the real
            // folder or the link and is never missing.
            if (::renameat2(AT_FDCWD, parent.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE) == 0) {
                ++swaps;
            }
        }
    });
    std::vector<RemovalResult> results;
    for (const CleanupCandidate& candidate : candidates) {
        // One candidate per call: results[i] belongs to candidates[i], and each call meets the
        // race afresh.
        results.push_back(remover.remove({candidate}, race.mode));
    }
    stop = true;
    // The checks below read through `parent`, so the thread must have ended before they start.
    swapper.join();
    // After an odd number of swaps the link stands under the real folder's name; one more exchange
    // puts that right.
    if (fs::is_symlink(parent)) {
        ASSERT_EQ(::renameat2(AT_FDCWD, parent.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE), 0);
    }
    // Without a single swap there was no race, and the checks below would prove nothing.
    EXPECT_GT(swaps.load(), 0);

    // The decoy: every item still there, the same file with the same contents.
    for (const auto& [name, inode] : decoyInodes) {
        EXPECT_EQ(inodeOf(decoy / name), inode) << name;
        EXPECT_EQ(readFile(decoy / name), "decoy") << name;
    }
    // Only real items reached the Trash.
    if (race.mode == RemovalMode::trash && fs::exists(Platform::trashFolder(home))) {
        for (const auto& entry : fs::directory_iterator(Platform::trashFolder(home))) {
            EXPECT_EQ(readFile(entry.path()), "real") << entry.path();
        }
    }

    // The limit leaves room: deleting an item and its companion for good takes four lines, a start
    // and an outcome for each, against ten allowed per candidate.
    std::vector<DeletionLogEntry> entries = log.recent(10 * count);
    auto entriesFor = [&](const fs::path& path) {
        std::vector<DeletionLogEntry> found;
        for (const DeletionLogEntry& entry : entries) {
            // A deletion for good writes its start line first; the outcome is the line that counts here.
            if (entry.path == path.native() && entry.status != InterruptedDeletion::started) {
                found.push_back(entry);
            }
        }
        return found;
    };
    int removed = 0;
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        const CleanupCandidate& candidate = candidates[static_cast<std::size_t>(i)];
        const RemovalResult& result = results[static_cast<std::size_t>(i)];
        std::vector<DeletionLogEntry> own = entriesFor(candidate.url);
        // Exactly one outcome per candidate, whether it was removed or refused. The test has to
        // stop otherwise, as own[0] is read next.
        ASSERT_EQ(own.size(), 1U) << candidate.url;
        EXPECT_EQ(result.logFailures, 0);
        // `trashed` lists what was removed in delete mode as well.
        if (result.trashed.size() == 1) {
            ++removed;
            // Looks at the entry without following it, so a dangling link left at the name would
            // be noticed.
            EXPECT_FALSE(fs::exists(fs::symlink_status(parent / candidate.url.filename()))) << candidate.url;
            EXPECT_EQ(own[0].status,
                      race.mode == RemovalMode::trash ? LogStatus::trashed : LogStatus::deleted);
        } else {
            ++refused;
            // Not removed has to mean untouched: the file is still in the real folder with its
            // contents.
            EXPECT_EQ(readFile(parent / candidate.url.filename()), "real") << candidate.url;
            ASSERT_TRUE(own[0].reason) << candidate.url;
            EXPECT_TRUE(own[0].status == LogStatus::skipped || own[0].status == LogStatus::failed)
                << candidate.url;
            EXPECT_FALSE(own[0].reason->empty());
        }
        // A companion is removed from the real folder, or stays there with a logged refusal.
        const fs::path& companion = candidate.companions.front();
        std::vector<DeletionLogEntry> companionEntries = entriesFor(companion);
        // A companion that stayed may have no line at all if its item was refused, because
        // companions are only tried after their item. If the item did go, there must be exactly
        // one line, and it needs a reason.
        if (fs::exists(fs::symlink_status(parent / companion.filename()))) {
            for (const DeletionLogEntry& entry : companionEntries) {
                EXPECT_TRUE(entry.reason) << companion;
            }
            if (result.trashed.size() == 1) {
                EXPECT_EQ(companionEntries.size(), 1U) << companion;
            }
        }
    }
    EXPECT_EQ(removed + refused, count);
    std::cout << "swaps " << swaps.load() << ", removed " << removed << ", refused " << refused << "\n";
}

INSTANTIATE_TEST_SUITE_P(ModesAndStamps, RemoverParentSwapRace,
                         ::testing::Values(RaceCase{RemovalMode::trash, false},
                                           RaceCase{RemovalMode::trash, true},
                                           RaceCase{RemovalMode::delete_, false},
                                           RaceCase{RemovalMode::delete_, true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // text from PrintTo, with its comma and space, cannot serve here.
                             return std::string(info.param.mode == RemovalMode::trash ? "Trash" : "Delete") +
                                    (info.param.stamped ? "Stamped" : "Unstamped");
                         });

} // namespace
