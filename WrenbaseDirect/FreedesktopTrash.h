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

    // Tells the bytes deleted and why a Trash folder was left alone; throws TrashError::scriptFailed with the
    // first failure's text when an item or a Trash could not be emptied (the others still are).
    Emptied emptyTrash() override;
    // The allocated bytes in the Trash folders; what cannot be read is left out (measureTrash says so).
    std::int64_t trashSize() override;
    // The allocated bytes in the Trash folders, partial when a folder in them cannot be read. Never throws.
    Measured measureTrash() override;
    // Why a Trash folder would be left alone (Platform::refusedTrashFolders), one text each.
    std::vector<std::string> foldersLeftAlone() override;

  private:
    std::vector<std::filesystem::path> trashVolumes() const;
};

} // namespace WrenbaseDirect
