#include "Platform/TrashEmptying.h"

#include "Platform/DirectoryEnumerator.h"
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

TrashOutcome failure(std::string text) {
    return {0, {}, std::move(text), false, {}};
}

std::string unreadable(const std::filesystem::path& folder, int code) {
    return "The Trash “" + folder.native() + "” couldn’t be read: " + std::generic_category().message(code);
}

} // namespace

TrashOutcome emptyTrash(const std::filesystem::path& home,
                        const std::vector<std::filesystem::path>& volumes) {
    TrashOutcome outcome = emptyTrash(allTrashFolders(home, volumes));
    if (!outcome.failure) {
        outcome.leftAlone = refusedTrashFolders(home, volumes);
    }
    return outcome;
}

TrashOutcome emptyTrash(const std::vector<std::filesystem::path>& folders) {
    std::string firstFailure;
    auto fail = [&firstFailure](std::string text) {
        if (firstFailure.empty()) {
            firstFailure = std::move(text);
        }
    };
    std::int64_t emptied = 0;
    std::vector<std::filesystem::path> actedOn;
    for (const auto& folder : folders) {
        std::optional<OpenTrash> trash;
        try {
            trash = openTrash(folder);
        } catch (const TrashFolderRefused& refused) {
            fail(refused.what());
            continue;
        }
        if (!trash) {
            continue; // a missing Trash is empty
        }
        actedOn.push_back(folder);
        std::optional<std::vector<std::string>> names = namesIn(trash->filesFolder.get());
        if (!names) {
            fail(unreadable(folder, errno));
            continue;
        }
        for (const auto& name : *names) {
            try {
                emptied += deletePermanentlyAt(trash->filesFolder.get(), name, folder / name);
            } catch (const DeleteError& error) {
                fail(error.what());
                continue;
            }
            if (!removeTrashInfo(*trash, name)) {
                fail("The Trash information of “" + (folder / name).native() + "” couldn’t be removed.");
            }
        }
    }
    return firstFailure.empty() ? TrashOutcome{emptied, {}, std::nullopt, false, std::move(actedOn)}
                                : failure(firstFailure);
}

TrashOutcome trashSize(const std::filesystem::path& home, const std::vector<std::filesystem::path>& volumes) {
    return trashSize(allTrashFolders(home, volumes));
}

TrashOutcome trashSize(const std::vector<std::filesystem::path>& folders) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> linked; // device and inode of files seen with links
    std::int64_t bytes = 0;
    bool partial = false;
    for (const auto& folder : folders) {
        // Measured through the folders emptying opens: what a swapped link points to is never counted, and a
        // Trash emptying leaves alone counts nothing.
        std::optional<OpenTrash> trash;
        try {
            trash = openTrash(folder);
        } catch (const TrashFolderRefused&) {
            continue;
        }
        if (!trash) {
            continue; // a missing Trash is empty
        }
        DirectoryEnumerator::Options options;
        options.valuesMask = STATX_TYPE | STATX_BLOCKS | STATX_NLINK | STATX_INO;
        DirectoryEnumerator walk(trash->filesFolder.get(), folder, options);
        while (const auto* item = walk.next()) {
            if (!item->values) {
                continue;
            }
            const auto& values = *item->values;
            if (S_ISDIR(values.stx_mode)) {
                if (values.stx_attributes & STATX_ATTR_MOUNT_ROOT) {
                    walk.skipDescendants();
                }
                continue;
            }
            if (values.stx_nlink > 1 &&
                !linked
                     .emplace((std::uint64_t(values.stx_dev_major) << 32) | values.stx_dev_minor,
                              values.stx_ino)
                     .second) {
                continue;
            }
            bytes += static_cast<std::int64_t>(values.stx_blocks) * 512;
        }
        // What could be read still counts (a trashed project whose build folder another user made): the
        // figure says it is partial rather than being lost whole.
        partial = partial || walk.hadError();
    }
    return {bytes, {}, std::nullopt, partial, {}};
}

} // namespace TrashEmptying

} // namespace Platform
