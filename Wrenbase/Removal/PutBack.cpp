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

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A Trash folder's own "files" folder: home Trash ("Trash"), a volume's ".Trash-UID" or ".Trash/UID".
bool isTrashFilesFolder(const std::filesystem::path& folder) {
    if (folder.filename() != "files") {
        return false;
    }
    const std::string trash = folder.parent_path().filename().native();
    if (trash == "Trash") {
        return true;
    }
    if (trash.starts_with(".Trash-")) {
        return allDigits(trash.substr(7));
    }
    return allDigits(trash) && folder.parent_path().parent_path().filename() == ".Trash";
}

// Why a log entry's trash path names no item that this entry put in the Trash: it must be written plainly,
// be a direct child of a Trash's "files" folder, and have a .trashinfo whose original path is the entry's
// path. A damaged or cut log line can then never move a Trash folder or someone else's item.
std::optional<std::string> notTrashedItem(const DeletionLogEntry& entry) {
    const std::filesystem::path item(*entry.trashPath);
    if (item.is_relative() || Platform::standardizedPath(item) != item || item.filename() == ".." ||
        !isTrashFilesFolder(item.parent_path())) {
        return localized("The history names no item in the Trash for it.",
                         "Put back refused: the logged Trash path is not an item of a Trash");
    }
    std::optional<Platform::TrashInfo> info = Platform::readTrashInfo(item);
    if (!info || info->originalPath != Platform::standardizedPath(entry.path)) {
        return localized("The Trash has no record that the item came from where the history says.",
                         "Put back refused: the item's Trash record is missing or names another place");
    }
    return std::nullopt;
}

// True when the member can go back now: its item is in the Trash as logged and its place is free.
bool movable(const DeletionLogEntry& member) {
    return member.trashPath && somethingAt(*member.trashPath) && !somethingAt(member.path) &&
           !notTrashedItem(member);
}

PutBackError notRestorable() {
    return PutBackError(
        PutBackError::Kind::notRestorable,
        localized("The item can't be put back: it is no longer in the Trash, or something else "
                  "is now where it was.",
                  "Put back of an item that is gone from the Trash or whose place is taken"));
}

PutBackError nameTaken(const std::string& path, int code = EEXIST) {
    return PutBackError(
        PutBackError::Kind::nameTaken,
        formatText(localized("“%@” can't be put back: something else now has its name in its folder.",
                             "Put back onto a taken name; %@ is the item's name"),
                   {std::filesystem::path(path).filename().native()}),
        code);
}

PutBackError notInTrash(const std::string& why) {
    return PutBackError(
        PutBackError::Kind::notInTrash,
        formatText(localized("The item can't be put back: %@", "Put back refused; %@ is the reason"), {why}));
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
    if (code == EEXIST || code == ENOTEMPTY) {
        throw nameTaken(to, code);
    }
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
    return entry.status == LogStatus::trashed && movable(entry);
}

RestoreResult restore(const DeletionLogEntry& entry, const std::vector<DeletionLogEntry>& history,
                      const DeletionLog& log) {
    if (entry.status != LogStatus::trashed || !entry.trashPath || !somethingAt(*entry.trashPath)) {
        throw notRestorable();
    }
    if (somethingAt(entry.path)) {
        throw nameTaken(entry.path);
    }
    if (std::optional<std::string> why = notTrashedItem(entry)) {
        throw notInTrash(*why);
    }
    auto found = std::find(history.begin(), history.end(), entry);
    if (found == history.end()) {
        throw notRestorable();
    }
    std::vector<DeletionLogEntry> recorded;
    for (const auto& member : batchOf(history, static_cast<std::size_t>(found - history.begin()))) {
        if (!movable(member)) {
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
