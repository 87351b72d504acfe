#include "Platform/TrashEmptying.h"

#include "Platform/DirectoryListing.h"
#include "Platform/PermanentDelete.h"
#include "Platform/Trash.h"
#include "Platform/VolumeTrash.h"

#include <cerrno>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace Platform {

namespace TrashEmptying {

namespace {

std::string unreadable(const std::filesystem::path& folder, int code) {
    return "The Trash “" + folder.native() + "” couldn’t be read: " + std::generic_category().message(code);
}

// An item that emptying keeps whole, and why.
std::string kept(const std::filesystem::path& item, const DeleteError& refused) {
    return "“" + item.native() + "” stays in the Trash: " + refused.reason() + ".";
}

} // namespace

TrashOutcome emptyTrash(const std::filesystem::path& home,
                        const std::vector<std::filesystem::path>& volumes) {
    TrashOutcome outcome = emptyTrash(allTrashFolders(home, volumes));
    if (!outcome.failure) {
        std::vector<std::string> leftAlone = refusedTrashFolders(home, volumes);
        leftAlone.insert(leftAlone.end(), outcome.leftAlone.begin(), outcome.leftAlone.end());
        outcome.leftAlone = std::move(leftAlone);
    }
    return outcome;
}

TrashOutcome emptyTrash(const std::vector<std::filesystem::path>& folders) {
    TrashOutcome outcome;
    std::int64_t deleted = 0; // items deleted, whatever their size
    for (const auto& folder : folders) {
        std::optional<OpenTrash> trash;
        try {
            trash = openTrash(folder);
        } catch (const TrashFolderRefused& refused) {
            outcome.leftAlone.push_back(refused.what());
            continue;
        }
        if (!trash) {
            continue; // a missing Trash is empty
        }
        outcome.actedOn.push_back(folder);
        std::optional<std::vector<std::string>> names = namesIn(trash->filesFolder.get());
        if (!names) {
            outcome.leftAlone.push_back(unreadable(folder, errno));
            continue;
        }
        for (const auto& name : *names) {
            try {
                outcome.bytes += deletePermanentlyAt(trash->filesFolder.get(), name, folder / name);
            } catch (const DeleteError& error) {
                if (error.code() == ENOENT && !error.untouched()) {
                    continue; // gone meanwhile
                }
                // Kept whole with its record, so that it can still be put back; what a failure midway left
                // is said as it happened.
                outcome.leftAlone.push_back(error.untouched() ? kept(folder / name, error) : error.what());
                continue;
            }
            ++deleted;
            if (!removeTrashInfo(*trash, name)) {
                outcome.leftAlone.push_back("The Trash information of “" + (folder / name).native() +
                                            "” couldn’t be removed.");
            }
        }
    }
    // Deleting some and keeping others is done; keeping all of what was there is a failure.
    if (deleted == 0 && !outcome.leftAlone.empty()) {
        outcome.failure = outcome.leftAlone.front();
        outcome.bytes = 0;
    }
    return outcome;
}

TrashOutcome trashSize(const std::filesystem::path& home, const std::vector<std::filesystem::path>& volumes) {
    TrashOutcome outcome = trashSize(allTrashFolders(home, volumes));
    std::vector<std::string> leftAlone = refusedTrashFolders(home, volumes);
    leftAlone.insert(leftAlone.end(), outcome.leftAlone.begin(), outcome.leftAlone.end());
    outcome.leftAlone = std::move(leftAlone);
    return outcome;
}

TrashOutcome trashSize(const std::vector<std::filesystem::path>& folders) {
    TrashOutcome outcome;
    LinkCounts links; // files of several links, counted once all their links are met
    for (const auto& folder : folders) {
        // Measured through the folders emptying opens, item by item with the checks deleting makes: what a
        // swapped link points to is never counted, and neither is an item emptying keeps whole.
        std::optional<OpenTrash> trash;
        try {
            trash = openTrash(folder);
        } catch (const TrashFolderRefused&) {
            continue;
        }
        if (!trash) {
            continue; // a missing Trash is empty
        }
        std::optional<std::vector<std::string>> names = namesIn(trash->filesFolder.get());
        if (!names) {
            outcome.leftAlone.push_back(unreadable(folder, errno));
            continue;
        }
        for (const auto& name : *names) {
            DeletionPreview preview =
                previewDeletionAt(trash->filesFolder.get(), name, folder / name, &links);
            if (!preview.refused) {
                outcome.bytes += preview.bytes;
            } else if (preview.refused->untouched()) {
                outcome.leftAlone.push_back(kept(folder / name, *preview.refused));
            }
        }
    }
    return outcome;
}

} // namespace TrashEmptying

} // namespace Platform
