/*
 * Follows a deletion that is cut short, from its start line in the log to the one outcome line
 * that closes it. A Remover logs a start before it deletes and a result afterwards, so a start
 * with no later line for its path marks an interruption. unfinished() finds such starts, outcome()
 * compares the bytes in the start line with what is on disk now, and settle() logs the result. The
 * tests go from lists built in memory to a real child process killed in the middle of its work.
 */
#include "Wrenbase/Removal/InterruptedDeletion.h"

#include "Support/ChildProcess.h"
#include "Support/FakeProviders.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/FreedSpace.h"
#include "Wrenbase/Removal/FreedTotal.h"
#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Removal/Remover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <thread>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// A fixed midnight lets the cases place lines by minute around a cutoff one hour later.
const Date t0 = Date(std::chrono::sys_days(std::chrono::year{2025} / 3 / 14));

// The default of 10 bytes is relied on below, where a path that is gone must report all of them as
// freed.
DeletionLogEntry line(int minute, const LogStatus& status, const std::string& path, std::int64_t bytes = 10) {
    return DeletionLogEntry{
        t0 + std::chrono::minutes(minute), LogMode::delete_, bytes, status, path, std::nullopt, std::nullopt};
}

// The cases are written in the order things happened, while unfinished() is given the newest line
// first, as the log returns it. Lines that share a minute are told apart by this position alone.
std::vector<DeletionLogEntry> newestFirst(std::vector<DeletionLogEntry> written) {
    return {written.rbegin(), written.rend()};
}

// The order of the members matters: home and log are initialised from dir, so dir has to come
// first. The log lies outside the home that is being cleaned.
struct DeletionHome {
    TempDir dir;
    fs::path home = dir / "home";
    DeletionLog log{dir / "app" / "deletions.log"};

    // Every protection is active, and fakes stand in for the running apps, process names and open
    // files, so the machine's own state does not decide what may be deleted.
    Remover remover() const {
        return Remover(SafetyGuard(home, {}, Protections::active({}), std::make_shared<FakeRunningApps>(),
                                   std::make_shared<FakeProcessNames>(), std::make_shared<FakeOpenFiles>()),
                       nullptr, log);
    }
    // The size is taken as given and not measured, so a test can claim one that differs from what
    // is on disk.
    CleanupCandidate candidate(const fs::path& url, std::int64_t bytes) const {
        return CleanupCandidate(url, bytes, CleanupKind::appCaches, RebuildCost::automatic, std::nullopt,
                                std::nullopt, true, std::nullopt, {});
    }
};

} // namespace

TEST(InterruptedDeletionUnfinished, OnlyStartsWithoutALaterLineForTheirPathBeforeTheCutoff) {
    const Date before = t0 + std::chrono::hours(1);
    struct Case {
        const char* name;
        std::vector<DeletionLogEntry> written;
        std::vector<std::string> expected;
    };
    // A line closes a start when it has the same path and comes later, whatever its outcome:
    // deleted, failed and partlyDone all do, but a line for /b leaves /a open. Two starts for /a
    // give one result. The start at minute 61 lies past the cutoff at minute 60 and may belong to
    // a deletion that is still running.
    std::vector<Case> cases = {
        {"finished", {line(0, InterruptedDeletion::started, "/a"), line(0, LogStatus::deleted, "/a")}, {}},
        {"failed", {line(0, InterruptedDeletion::started, "/a"), line(0, LogStatus::failed, "/a")}, {}},
        {"cut short",
         {line(0, InterruptedDeletion::started, "/a"), line(0, LogStatus::deleted, "/b")},
         {"/a"}},
        {"already settled",
         {line(0, InterruptedDeletion::started, "/a"), line(30, InterruptedDeletion::partlyDone, "/a")},
         {}},
        {"after the cutoff (still running)", {line(61, InterruptedDeletion::started, "/a")}, {}},
        {"two cut short, oldest first",
         {line(0, InterruptedDeletion::started, "/b"), line(1, InterruptedDeletion::started, "/a")},
         {"/b", "/a"}},
        {"started again later",
         {line(0, InterruptedDeletion::started, "/a"), line(1, InterruptedDeletion::started, "/a")},
         {"/a"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> paths;
        for (const auto& entry : InterruptedDeletion::unfinished(newestFirst(c.written), before)) {
            paths.push_back(entry.path);
        }
        EXPECT_EQ(paths, c.expected) << c.name;
    }
}

TEST(InterruptedDeletionRemover, LogsTheStartBeforeEveryDeletionAndNothingStaysOpen) {
    DeletionHome h;
    writeFileOfSize(h.home / ".cache" / "app" / "a", 10000);
    writeFileOfSize(h.home / ".cache" / "b", 100);
    auto result = h.remover().remove(
        {h.candidate(h.home / ".cache" / "app", 12288), h.candidate(h.home / ".cache" / "b", 4096)},
        RemovalMode::delete_);
    ASSERT_EQ(result.trashed.size(), 2u);
    auto written = h.log.recent(100);
    std::vector<std::string> statuses;
    // The log returns the newest line first; walking it backwards gives the order of writing, in
    // which each start must stand directly before its own result.
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        statuses.push_back(it->status.rawValue + " " + fs::path(it->path).filename().native());
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"deleting app", "deleted app", "deleting b", "deleted b"}));
    // The cutoff lies an hour ahead so that no start is passed over merely for being recent, which
    // would make the empty result meaningless.
    EXPECT_TRUE(
        InterruptedDeletion::unfinished(written, std::chrono::system_clock::now() + std::chrono::hours(1))
            .empty());
    // The start lines free nothing: the deletion counts once.
    FreedTotal total;
    total.add(written);
    EXPECT_EQ(total.bytes, 12288 + 4096);
}

TEST(InterruptedDeletionRemover, AChildKilledDuringADeletionIsSettledOnceOnTheNextStart) {
    DeletionHome h;
    const fs::path cache = h.home / ".cache" / "big";
    // 60 folders of 250 files make 15000 deletions, enough work for the kill to land partway
    // through.
    for (int folder = 0; folder < 60; ++folder) {
        for (int file = 0; file < 250; ++file) {
            writeFileOfSize(cache / std::to_string(folder) / std::to_string(file), 4096);
        }
    }
    // Measured before the child starts, since afterwards there is no full tree left to compare
    // with.
    const std::int64_t before = InterruptedDeletion::allocatedBytes(cache.native());
    ASSERT_GT(before, 0);

    // The scan counted far less than is there when the deletion begins (the cache grew since): what went
    // is still known, from what the start line found there.
    pid_t child = startChild([&] {
        // The candidate claims 4096 bytes, the size of one file; the start line is expected to
        // hold the measured size instead.
        h.remover().remove({h.candidate(cache, 4096)}, RemovalMode::delete_);
        return 0;
    });
    // Kill it once the deletion has begun and some of it is gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool started = false;
    while (std::chrono::steady_clock::now() < deadline) {
        auto written = h.log.recent(10);
        started = !written.empty() && written.front().status == InterruptedDeletion::started;
        // The start line is written before anything is removed, so seeing it is not enough.
        // Waiting for a missing file as well makes sure some bytes are gone, which the check for
        // more than 0 freed bytes needs.
        if (started && !fs::exists(cache / "0" / "0")) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, SIGKILL);
    // The child has to be gone before the log and the tree are read, or both could still change
    // between two checks.
    waitForExitCode(child);
    ASSERT_TRUE(started);

    const auto lines = h.log.recent(100);
    const auto intent = std::find_if(lines.begin(), lines.end(), [](const DeletionLogEntry& entry) {
        return entry.status == InterruptedDeletion::started;
    });
    ASSERT_NE(intent, lines.end());
    EXPECT_EQ(intent->bytes, before);

    // Taken after the child's death, so its start line falls before the cutoff and counts as
    // interrupted.
    const Date restart = std::chrono::system_clock::now();
    EXPECT_EQ(InterruptedDeletion::settle(h.log, restart), 1u);
    // The first call's own outcome line is now a later line for the path, which closes the start.
    EXPECT_EQ(InterruptedDeletion::settle(h.log, restart), 0u) << "settled twice";

    auto history = h.log.recent(100);
    ASSERT_FALSE(history.empty());
    const DeletionLogEntry& outcome = history.front();
    EXPECT_EQ(outcome.path, cache.native());
    const std::int64_t left = InterruptedDeletion::allocatedBytes(cache.native());
    // Both endings are possible: part of the tree is left, or all of it went before the kill but
    // its result line was not yet written. Freed and left bytes add up to the size before in the
    // first case; in the second the whole size counts as freed.
    if (fs::exists(cache)) {
        EXPECT_EQ(outcome.status, InterruptedDeletion::partlyDone);
        EXPECT_EQ(InterruptedDeletion::bytesLeft(outcome), left);
        EXPECT_EQ(outcome.bytes, before - left);
        EXPECT_GT(outcome.bytes, 0);
    } else {
        EXPECT_EQ(outcome.status, LogStatus::deleted);
        EXPECT_EQ(outcome.bytes, before);
    }
    // Counted once, whether the total was taken before the crash's outcome was logged or after.
    FreedTotal total;
    total.add(history);
    EXPECT_EQ(total.bytes, outcome.bytes);
    // The same history again adds nothing, as its newest date has already been counted through.
    total.add(h.log.recent(100));
    EXPECT_EQ(total.bytes, outcome.bytes);
}

TEST(InterruptedDeletionOutcome, WhatIsLeftIsMeasuredNow) {
    TempDir dir;
    writeFileOfSize(dir / "left" / "a", 8192);
    fs::create_hard_link(dir / "left" / "a", dir / "left" / "b");
    // The expected values are built from this measurement, not from 8192, because the space a file
    // takes up depends on the file system.
    const std::int64_t left = InterruptedDeletion::allocatedBytes((dir / "left").native());
    // The claimed million is far above what the small file can occupy, so the difference stays
    // positive.
    auto intent = line(0, InterruptedDeletion::started, (dir / "left").native(), 1'000'000);
    auto partly = InterruptedDeletion::outcome(intent, t0);
    EXPECT_EQ(partly.status, InterruptedDeletion::partlyDone);
    EXPECT_EQ(partly.bytes, 1'000'000 - left);
    EXPECT_EQ(InterruptedDeletion::bytesLeft(partly), left);
    EXPECT_EQ(FreedSpace::freedBytes(partly), 1'000'000 - left);

    auto gone =
        InterruptedDeletion::outcome(line(0, InterruptedDeletion::started, (dir / "gone").native()), t0);
    // Nothing was ever created at this path, so nothing is left and the full 10 bytes of the start
    // line count as freed.
    EXPECT_EQ(gone.status, LogStatus::deleted);
    EXPECT_EQ(gone.bytes, 10);
    // More left than the scan counted: nothing freed, never negative.
    auto grown =
        InterruptedDeletion::outcome(line(0, InterruptedDeletion::started, (dir / "left").native(), 1), t0);
    // 1 - left would be below zero, and a negative entry would lower the total of freed bytes.
    EXPECT_EQ(grown.bytes, 0);
}
