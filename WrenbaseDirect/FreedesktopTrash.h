#pragma once

#include "Wrenbase/Removal/FinderTrashing.h"

#include <filesystem>

namespace WrenbaseDirect {

// Empties and measures the freedesktop.org Trash folders of the user of `home` (Platform::TrashEmptying):
// the Linux form of FinderTrash, with no script between.
struct FreedesktopTrash : Wrenbase::FinderTrashing {
    std::filesystem::path home;

    explicit FreedesktopTrash(std::filesystem::path home) : home(std::move(home)) {}

    // Tells the bytes deleted and why a Trash folder was left alone; throws TrashError::scriptFailed with the
    // first failure's text when an item or a Trash could not be emptied (the others still are).
    Emptied emptyTrash() override;
    // The allocated bytes in the Trash folders; throws TrashError::scriptFailed when one cannot be read.
    std::int64_t trashSize() override;
    // Why a Trash folder would be left alone (Platform::refusedTrashFolders), one text each.
    std::vector<std::string> foldersLeftAlone() override;
};

} // namespace WrenbaseDirect
