#pragma once

#include "Wrenbase/Removal/FinderTrashing.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace WrenbaseDirect {

// Empties and measures the freedesktop.org Trash folders of the user of `home` (Platform::TrashEmptying):
// the Linux form of FinderTrash, with no script between. Measuring and emptying act on the same list of
// Trash folders (Platform::allTrashFolders), so the size told is what emptying deletes.
struct FreedesktopTrash : Wrenbase::FinderTrashing {
    std::filesystem::path home;
    // The volumes whose Trash folders are the user's besides the home's; absent: Platform::trashVolumes.
    std::optional<std::vector<std::filesystem::path>> volumes;

    explicit FreedesktopTrash(std::filesystem::path home,
                              std::optional<std::vector<std::filesystem::path>> volumes = std::nullopt)
        : home(std::move(home)), volumes(std::move(volumes)) {}

    // Tells the bytes deleted and what stays, and why: a Trash folder left alone, an item kept whole.
    // Deleting some items and keeping others succeeds; throws TrashError::scriptFailed with the first text
    // when it deleted nothing and kept something.
    Emptied emptyTrash() override;
    // What emptying would delete: the allocated bytes of the items it can delete whole.
    std::int64_t trashSize() override;
    // The same, whole: an item emptying keeps is not in it, and foldersLeftAlone names it. Never throws.
    Measured measureTrash() override;
    // What emptying would leave, one text each: the Trash folders it leaves alone
    // (Platform::refusedTrashFolders), then the items it keeps whole and why.
    std::vector<std::string> foldersLeftAlone() override;

  private:
    std::vector<std::filesystem::path> trashVolumes() const;
};

} // namespace WrenbaseDirect
