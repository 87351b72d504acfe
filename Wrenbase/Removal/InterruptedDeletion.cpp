/*
 * Settles deletions that were logged as started but have no later outcome for the same path.
 * settle reads the log, unfinished picks the open intents, outcome compares each with what is on
 * disk, and the appended result closes the intent for the next run. For a partial deletion, the
 * bytes still there are kept in the reason text, where bytesLeft finds them again.
 */
#include "Wrenbase/Removal/InterruptedDeletion.h"

#include <charconv>
#include <exception>
#include <ftw.h>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace Wrenbase::InterruptedDeletion {

namespace {

constexpr std::string_view leftPrefix = "interrupted:";
// The whole history the freed totals read: an intent older than this window is settled no more.
constexpr int historyWindow = 200'000;

// nftw has no user pointer: one walk at a time.
std::mutex walkMutex;
std::int64_t walkBytes = 0;
std::set<std::pair<dev_t, ino_t>> walkLinked;

int addItem(const char*, const struct stat* info, int, struct FTW*) {
    // A file with several hard links is counted at its first name only. Folders are exempt, since
    // their link count can exceed one without their being met twice.
    if (info->st_nlink > 1 && !S_ISDIR(info->st_mode) &&
        !walkLinked.insert({info->st_dev, info->st_ino}).second) {
        return FTW_CONTINUE;
    }
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks are
    // 4096 bytes.
    walkBytes += static_cast<std::int64_t>(info->st_blocks) * 512;
    return FTW_CONTINUE;
}

} // namespace

std::vector<DeletionLogEntry> unfinished(const std::vector<DeletionLogEntry>& history, Date before) {
    // Oldest first: an intent stays open until a later line names its path.
    std::map<std::string, DeletionLogEntry> open;
    std::vector<std::string> order;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (it->status == started) {
            // A repeated start replaces the earlier intent but keeps its place in the order. A
            // path that was closed and started again is listed twice, so the loop below erases
            // each intent it has taken.
            if (open.insert_or_assign(it->path, *it).second) {
                order.push_back(it->path);
            }
        } else {
            open.erase(it->path);
        }
    }
    std::vector<DeletionLogEntry> out;
    for (const std::string& path : order) {
        auto found = open.find(path);
        if (found != open.end() && found->second.date < before) {
            out.push_back(found->second);
            open.erase(found);
        }
    }
    return out;
}

std::int64_t allocatedBytes(const std::string& path) {
    std::lock_guard lock(walkMutex);
    walkBytes = 0;
    walkLinked.clear();
    // The walk doesn't follow symbolic links and stays on one file system, so only what lies in
    // the tree itself is summed.
    if (::nftw(path.c_str(), addItem, 32, FTW_PHYS | FTW_MOUNT | FTW_ACTIONRETVAL) != 0) {
        // Unreadable parts are not counted; what was summed so far stays.
    }
    walkLinked.clear();
    return walkBytes;
}

DeletionLogEntry outcome(const DeletionLogEntry& intent, Date now) {
    struct stat info {};
    // lstat looks at the link itself, so a symbolic link whose target is gone still counts as
    // something left.
    const bool somethingLeft = ::lstat(intent.path.c_str(), &info) == 0;
    if (!somethingLeft) {
        return DeletionLogEntry{now,         intent.mode,  intent.bytes, LogStatus::deleted,
                                intent.path, std::nullopt, std::nullopt};
    }
    const std::int64_t left = allocatedBytes(intent.path);
    // An intent of 1000 bytes with 300 left freed 700. If more is left than was logged, the result
    // is 0 rather than negative.
    const std::int64_t freed = intent.bytes > left ? intent.bytes - left : 0;
    return DeletionLogEntry{now,
                            intent.mode,
                            freed,
                            partlyDone,
                            intent.path,
                            std::nullopt,
                            std::string(leftPrefix) + std::to_string(left)};
}

std::size_t settle(const DeletionLog& log, Date before) {
    std::size_t settled = 0;
    for (const DeletionLogEntry& intent : unfinished(log.recent(historyWindow), before)) {
        try {
            log.append({outcome(intent, std::chrono::system_clock::now())});
            // Counted only once the append has succeeded; the first failure ends the loop and
            // leaves the remaining intents open.
            ++settled;
        } catch (const std::exception&) {
            break; // the next start tries again
        }
    }
    return settled;
}

std::optional<std::int64_t> bytesLeft(const DeletionLogEntry& entry) {
    if (entry.status != partlyDone || !entry.reason || !entry.reason->starts_with(leftPrefix)) {
        return std::nullopt;
    }
    std::string_view digits = std::string_view(*entry.reason).substr(leftPrefix.size());
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The rest of the reason must be a whole number that isn't negative: "interrupted:300" gives
    // 300, while a bare prefix or trailing text gives nothing.
    if (error != std::errc() || end != digits.data() + digits.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace Wrenbase::InterruptedDeletion
