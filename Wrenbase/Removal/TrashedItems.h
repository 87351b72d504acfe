#pragma once

#include "Wrenbase/Removal/DeletionLog.h"
#include "Wrenbase/Removal/RotatingLog.h"
#include "Wrenbase/Removal/TrashedItem.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace Wrenbase {

// The application's own record of what it moved to the Trash, kept beside the deletion log
// ("trashed-items.log" next to "deletions.log", with one older generation "trashed-items.1.log"): one line
// per item, its trash path and what the item was. Deleting for good what the application trashed deletes
// only an item that is still the one recorded. Holds no state; copies are interchangeable.
struct TrashedItems {
    std::filesystem::path fileURL;

    // The current file is rotated when an append finds it larger than this.
    static constexpr std::int64_t rotationSize = 1024 * 1024;

    // The records that belong to `log`.
    static TrashedItems beside(const DeletionLog& log);

    // Writes one record under an exclusive lock, through the deletion log's writer (RotatingLog). A rotation
    // keeps the records of the items still in the Trash as recorded. Throws std::system_error
    // (std::filesystem::filesystem_error for folder creation and rotation).
    void append(const TrashedItem& item) const;

    // The newest record of each trash path. Never fails: missing files read as empty, damaged lines are
    // skipped.
    std::map<std::string, TrashedItem> byTrashPath() const;

    std::filesystem::path olderGenerationURL() const { return fileURL.parent_path() / "trashed-items.1.log"; }
    // The file as its one writer sees it.
    RotatingLog file() const;

    bool operator==(const TrashedItems&) const = default;
};

} // namespace Wrenbase
