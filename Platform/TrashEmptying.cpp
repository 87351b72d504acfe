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
    return {0, {}, std::move(text)};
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
    return firstFailure.empty() ? TrashOutcome{emptied, {}, std::nullopt} : failure(firstFailure);
}

TrashOutcome trashSize(const std::filesystem::path& home, const std::vector<std::filesystem::path>& volumes) {
    return trashSize(allTrashFolders(home, volumes));
}

TrashOutcome trashSize(const std::vector<std::filesystem::path>& folders) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> linked; // device and inode of files seen with links
    std::int64_t bytes = 0;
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
        if (walk.hadError()) {
            // A partial size would pass for the real one.
            return failure("Part of the Trash “" + folder.native() + "” couldn’t be read.");
        }
    }
    return {bytes, {}, std::nullopt};
}

} // namespace TrashEmptying

} // namespace Platform
