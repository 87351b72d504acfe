#include "Wrenbase/Removal/TrashService.h"

#include "Platform/AnchoredFolder.h"
#include "Platform/PermanentDelete.h"
#include "Platform/Trash.h"
#include "Platform/TrashEmptying.h"
#include "Platform/URLPaths.h"
#include "Wrenbase/Removal/FreedSpace.h"
#include "Wrenbase/Removal/TrashError.h"
#include "Wrenbase/Removal/TrashedItems.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace Wrenbase {

std::optional<std::int64_t> TrashService::trashSize() const {
    const std::filesystem::path trash = Platform::trashFolder(home);
    std::optional<Platform::OpenTrash> opened;
    try {
        opened = Platform::openTrash(trash);
    } catch (const Platform::TrashFolderRefused&) {
        // Another user's Trash, or one others may change, is not ours to count.
    }
    if (opened) {
        // Measured through the folders that emptying and purging open, never through a link swapped in.
        // What cannot be read is left out: the size of what emptying can reach.
        return Platform::TrashEmptying::trashSize(std::vector{trash}).bytes;
    }
    if (!finder) {
        return std::nullopt;
    }
    try {
        return finder->trashSize();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<FinderTrashing::Measured> TrashService::emptiableSize() const {
    if (!finder) {
        if (std::optional<std::int64_t> bytes = trashSize()) {
            return FinderTrashing::Measured{*bytes, false};
        }
        return std::nullopt;
    }
    try {
        return finder->measureTrash();
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<std::string> TrashService::foldersLeftAlone() const {
    if (!finder) {
        return {};
    }
    try {
        return finder->foldersLeftAlone();
    } catch (...) {
        return {};
    }
}

TrashService::Emptied TrashService::emptyTrash(std::optional<std::int64_t> knownSize) const {
    if (!finder) {
        throw TrashError::unsupported();
    }
    std::int64_t size = knownSize ? *knownSize : trashSize().value_or(0);
    FinderTrashing::Emptied told;
    try {
        told = finder->emptyTrash();
    } catch (const TrashError&) {
        throw;
    } catch (const std::exception& error) {
        throw TrashError::scriptFailed(error.what());
    } catch (...) {
        throw TrashError::scriptFailed("unknown error");
    }
    // What was deleted, when the Finder tells it, is what emptying freed: a size learnt earlier misses what
    // came and went since.
    Emptied emptied{true, told.bytes.value_or(size), std::move(told.leftAlone)};
    // The line names a Trash folder emptying acted on: the home's when it did, never one it left alone; none
    // when it acted on none.
    std::filesystem::path named = Platform::trashFolder(home);
    if (told.actedOn) {
        const auto& actedOn = *told.actedOn;
        if (actedOn.empty()) {
            return emptied;
        }
        if (std::find(actedOn.begin(), actedOn.end(), named) == actedOn.end()) {
            named = actedOn.front();
        }
    }
    try {
        log.append({DeletionLogEntry{std::chrono::system_clock::now(), LogMode::emptyTrash, emptied.bytes,
                                     LogStatus::trashed, named.native(), std::nullopt, std::nullopt}});
    } catch (const std::exception&) {
        emptied.logged = false;
    }
    return emptied;
}

TrashService::Purged
TrashService::purgeTrashedItems(const std::function<bool(const DeletionLogEntry&)>& predicate,
                                std::int64_t limit) const {
    const std::filesystem::path trash = Platform::standardizedPath(Platform::trashFolder(home));
    const Date now = std::chrono::system_clock::now();
    Purged purged;
    // The Trash is opened once, never through a link: every item is then found and deleted relative to it.
    std::optional<Platform::OpenTrash> opened;
    try {
        opened = Platform::openTrash(trash);
    } catch (const Platform::TrashFolderRefused&) {
        return purged;
    }
    if (!opened) {
        return purged;
    }
    std::optional<Platform::FileIdentity> files = Platform::identityOf(opened->filesFolder.get());
    if (!files) {
        return purged;
    }
    const std::map<std::string, TrashedItem> trashed = TrashedItems::beside(log).byTrashPath();
    std::vector<DeletionLogEntry> written;
    for (const auto& entry : log.recent(limit)) {
        bool companion = entry.status == LogStatus::trashedWith;
        if (entry.status != LogStatus::trashed && !companion) {
            continue;
        }
        if (!predicate(entry) || !entry.trashPath) {
            continue;
        }
        const std::filesystem::path trashPath = Platform::standardizedPath(*entry.trashPath);
        // Only items lying directly in this Trash: not inside its folders, not in another volume's Trash.
        if (trashPath.parent_path() != trash) {
            continue;
        }
        const std::string name = trashPath.filename().native();
        // The item there must be the one that entry put there, not a later one under the same name: its
        // record names the entry's place and was written with it.
        auto info = Platform::readTrashInfo(*opened, name);
        if (!info || !info->deletionDate || info->originalPath != Platform::standardizedPath(entry.path)) {
            continue;
        }
        double added = Platform::secondsBetween(entry.date, *info->deletionDate);
        if (!(added > -2 && added < 600)) {
            continue;
        }
        // Only the very item this application put there, as recorded when it went: not whatever stands under
        // its name now (another item, or the files of a folder swapped in for the Trash's own).
        const auto record = trashed.find(*entry.trashPath);
        if (record == trashed.end()) {
            continue;
        }
        std::optional<TrashedItem> item = TrashedItem::examine(opened->filesFolder.get(), name, {});
        if (!item || item->device != files->device || !record->second.isSameItem(*item)) {
            continue;
        }
        // The entry examined is the one deleted: anything swapped in under its name meanwhile is refused.
        try {
            Platform::deletePermanentlyAt(opened->filesFolder.get(), name, trashPath,
                                          Platform::FileIdentity{item->device, item->inode});
        } catch (const std::exception&) {
            continue;
        }
        Platform::removeTrashInfo(*opened, name);
        if (!companion) {
            purged.count += 1;
            purged.bytes = FreedSpace::addingBytes(purged.bytes, entry.bytes);
        }
        written.push_back(DeletionLogEntry{now, LogMode::purge, entry.bytes,
                                           companion ? LogStatus::deletedWith : LogStatus::deleted,
                                           entry.path, entry.trashPath, std::nullopt});
    }
    try {
        log.append(written);
    } catch (const std::exception&) {
        // The items are gone either way; the history just misses them.
    }
    return purged;
}

} // namespace Wrenbase
