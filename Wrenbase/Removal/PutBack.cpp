#include "Wrenbase/Removal/PutBack.h"

#include "Platform/Trash.h"
#include "Platform/URLPaths.h"
#include "Wrenbase/Localized.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace Wrenbase::PutBack {

namespace {

bool somethingAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

PutBackError notRestorable() {
    return PutBackError(
        PutBackError::Kind::notRestorable,
        localized("The item can't be put back: it is no longer in the Trash, or something else "
                  "is now where it was.",
                  "Put back of an item that is gone from the Trash or whose place is taken"));
}

std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().native();
}

// Moves the item without ever replacing what is at `to`, and without copying across file systems.
void moveBack(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    int code = errno;
    if (code == EXDEV) {
        throw PutBackError(
            PutBackError::Kind::otherFileSystem,
            formatText(
                localized("“%@” can't be put back because its original place is on another disk than the "
                          "Trash.",
                          "Put back across disks; %@ is the item's name"),
                {nameOf(to)}),
            code);
    }
    throw PutBackError(
        PutBackError::Kind::cannotMove,
        formatText(localized("“%@” couldn't be put back: %@",
                             "Put back failed; %@ is the item's name, then the system's reason"),
                   {nameOf(to), std::string(std::strerror(code))}),
        code);
}

void createParent(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
        throw PutBackError(
            PutBackError::Kind::cannotCreateFolder,
            formatText(localized("The folder “%@” couldn't be created: %@",
                                 "Put back; %@ is the folder's path, then the system's reason"),
                       {parent.native(), ec.message()}),
            ec.value());
    }
}

// The chosen entry and, after it, its companions: the "trashed-with" entries of the same removal (same date)
// that were written after it, nearest first. Skipped or failed companions between them are stepped over;
// another item of the removal, or anything else, ends the run.
std::vector<DeletionLogEntry> batchOf(const std::vector<DeletionLogEntry>& history, std::size_t position) {
    std::vector<DeletionLogEntry> batch{history[position]};
    const DeletionLogEntry& chosen = history[position];
    for (std::size_t i = position; i-- > 0;) {
        const DeletionLogEntry& entry = history[i];
        if (entry.date != chosen.date) {
            break;
        }
        if (entry.status == LogStatus::trashedWith) {
            batch.push_back(entry);
        } else if (entry.status != LogStatus::skipped && entry.status != LogStatus::failed) {
            break;
        }
    }
    return batch;
}

} // namespace

bool canPutBack(const DeletionLogEntry& entry) {
    return entry.status == LogStatus::trashed && entry.trashPath && somethingAt(*entry.trashPath) &&
           !somethingAt(entry.path);
}

RestoreResult restore(const DeletionLogEntry& entry, const std::vector<DeletionLogEntry>& history,
                      const DeletionLog& log) {
    if (!canPutBack(entry)) {
        throw notRestorable();
    }
    auto found = std::find(history.begin(), history.end(), entry);
    if (found == history.end()) {
        throw notRestorable();
    }
    std::vector<DeletionLogEntry> recorded;
    for (const auto& member : batchOf(history, static_cast<std::size_t>(found - history.begin()))) {
        if (!member.trashPath || !somethingAt(*member.trashPath) || somethingAt(member.path)) {
            continue;
        }
        try {
            createParent(member.path);
            moveBack(*member.trashPath, member.path);
        } catch (const PutBackError&) {
            try {
                log.append(recorded);
            } catch (const std::exception&) {
                // The failure to move is what the user needs to hear about.
            }
            throw;
        }
        Platform::removeTrashInfo(*member.trashPath);
        recorded.push_back(DeletionLogEntry{std::chrono::system_clock::now(), LogMode::putBack, member.bytes,
                                            member == entry ? LogStatus::restored : LogStatus::trashedWith,
                                            member.path, std::nullopt, std::nullopt});
    }
    try {
        log.append(recorded);
    } catch (const std::exception&) {
        return RestoreResult{false};
    }
    return RestoreResult{true};
}

} // namespace Wrenbase::PutBack
