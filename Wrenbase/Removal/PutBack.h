#pragma once

#include "Wrenbase/Removal/DeletionLog.h"
#include "Wrenbase/Removal/DeletionLogEntry.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Wrenbase {

// Why a put back did not happen, with the text shown to the user as what().
class PutBackError : public std::runtime_error {
  public:
    enum class Kind {
        notRestorable, // the item is not in the Trash any more, or it is not in the history
        nameTaken,     // something else now has the item's name in its folder
        notInTrash,    // the logged Trash path is no item of a Trash, or its Trash record names another place
        cannotCreateFolder,
        otherFileSystem, // the original place is on another file system than the Trash: never copied
        cannotMove,
    };

    PutBackError(Kind kind, const std::string& message, int code = 0)
        : std::runtime_error(message), kind_(kind), code_(code) {}

    Kind kind() const { return kind_; }
    int code() const { return code_; } // errno of the failing step, 0 for notRestorable

  private:
    Kind kind_;
    int code_;
};

// Moving what the application put in the Trash back to where it came from, from the deletion log alone.
namespace PutBack {

// True for an item moved to the Trash ("trashed") that is still at its trash path while nothing stands at
// its former path. The trash path must be a direct child of a Trash's "files" folder whose .trashinfo
// records the entry's path as the original one.
bool canPutBack(const DeletionLogEntry& entry);

// True for an item moved to the Trash ("trashed") that still lies there as the entry put it, whether or not
// its former place is free: what History offers to put back (a put back onto a taken name says so, and the
// offer stays for when the place is free again).
bool liesInTrash(const DeletionLogEntry& entry);

struct RestoreResult {
    // False when every item went back but the log could not record it: the items are out of the Trash all
    // the same.
    bool historyRecorded = true;
    bool operator==(const RestoreResult&) const = default;
};

// Moves the entry's item back, together with the companions trashed with it (the "trashed-with" entries of
// the same removal written after it in the log; `history` is newest first, as DeletionLog::recent gives it),
// and logs each one moved. A companion whose item is gone or whose place is taken stays. Nothing at an
// original place is ever replaced. Throws PutBackError when the entry cannot be put back (nothing is moved
// then) or when a folder cannot be created or an item cannot be moved (the items moved before stay back and
// are logged).
RestoreResult restore(const DeletionLogEntry& entry, const std::vector<DeletionLogEntry>& history,
                      const DeletionLog& log);

} // namespace PutBack

} // namespace Wrenbase
