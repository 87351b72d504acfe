#include "Wrenbase/Removal/PutBack.h"

#include "Platform/AnchoredFolder.h"
#include "Platform/FileDescriptor.h"
#include "Platform/Trash.h"
#include "Platform/URLPaths.h"
#include "Platform/UserDatabase.h"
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

[[noreturn]] void failMove(const std::string& to, int code) {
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

[[noreturn]] void failFolder(const std::filesystem::path& folder, int code) {
    throw PutBackError(PutBackError::Kind::cannotCreateFolder,
                       formatText(localized("The folder “%@” couldn't be created: %@",
                                            "Put back; %@ is the folder's path, then the system's reason"),
                                  {folder.native(), std::string(std::strerror(code))}),
                       code);
}

// The folder that should hold `path`, opened from a trusted root (the user's home when it lies there, else
// the root folder) one component at a time without following a symbolic link; missing folders are created
// on the way. A step that is a link refuses the put back: the item would land wherever the link points.
Platform::FileDescriptor openParent(const std::string& path) {
    const std::filesystem::path standard = Platform::standardizedPath(path);
    const std::filesystem::path parent = standard.parent_path();
    std::filesystem::path root = Platform::userHome();
    std::optional<std::vector<std::string>> below = Platform::componentsBelow(root, parent);
    if (!below) {
        root = "/";
        below = Platform::componentsBelow(root, parent);
    }
    if (!below) {
        failFolder(parent, EINVAL);
    }
    Platform::FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        failFolder(parent, errno);
    }
    std::filesystem::path where = root;
    for (const std::string& name : *below) {
        where /= name;
        if (name == "..") {
            failFolder(where, EINVAL);
        }
        auto open = [&] {
            return Platform::FileDescriptor(::openat(
                folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
        };
        Platform::FileDescriptor next = open();
        if (!next && errno == ENOENT) {
            if (::mkdirat(folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                failFolder(where, errno);
            }
            next = open();
        }
        if (!next) {
            int code = errno;
            struct stat info {};
            if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode)) {
                throw PutBackError(
                    PutBackError::Kind::cannotMove,
                    formatText(localized("“%@” was not put back: the folder “%@” on its way is now a link.",
                                         "Put back refused; %@ is the item's name, then the folder's path"),
                               {nameOf(path), where.native()}),
                    ELOOP);
            }
            failFolder(where, code);
        }
        folder = std::move(next);
    }
    return folder;
}

// Moves the member's item from its opened Trash into its opened original folder, without ever replacing what
// is there and without copying across file systems; then removes its Trash record.
void moveBack(const DeletionLogEntry& member) {
    const std::filesystem::path item = Platform::standardizedPath(*member.trashPath);
    std::optional<Platform::OpenTrash> trash;
    try {
        trash = Platform::openTrash(item.parent_path());
    } catch (const Platform::TrashFolderRefused& refused) {
        throw notInTrash(refused.what());
    }
    const std::string name = item.filename().native();
    std::optional<Platform::TrashInfo> info = trash ? Platform::readTrashInfo(*trash, name) : std::nullopt;
    if (!info || info->originalPath != Platform::standardizedPath(member.path)) {
        throw notInTrash(
            localized("The Trash has no record that the item came from where the history says.",
                      "Put back refused: the item's Trash record is missing or names another place"));
    }
    Platform::FileDescriptor parent = openParent(member.path);
    const std::string leaf = Platform::standardizedPath(member.path).filename().native();
    if (::renameat2(trash->filesFolder.get(), name.c_str(), parent.get(), leaf.c_str(), RENAME_NOREPLACE) !=
        0) {
        failMove(member.path, errno);
    }
    Platform::removeTrashInfo(*trash, name);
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

bool liesInTrash(const DeletionLogEntry& entry) {
    return entry.status == LogStatus::trashed && entry.trashPath && somethingAt(*entry.trashPath) &&
           !notTrashedItem(entry);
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
            moveBack(member);
        } catch (const PutBackError&) {
            try {
                log.append(recorded);
            } catch (const std::exception&) {
                // The failure to move is what the user needs to hear about.
            }
            throw;
        }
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
