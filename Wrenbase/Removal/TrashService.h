#pragma once

#include "Wrenbase/Removal/DeletionLog.h"
#include "Wrenbase/Removal/DeletionLogEntry.h"
#include "Wrenbase/Removal/FinderTrashing.h"
#include "Wrenbase/Scan/FileScanner.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Wrenbase {

// The user's Trash (Platform::trashFolder(home)): its size, emptying it through the Finder automation, and
// deleting for good what this application itself put there, as the deletion log tells. Holds no state beyond
// its fields; every call blocks, so callers run it off the main thread.
struct TrashService {
    std::filesystem::path home;
    FileScanner scanner;
    std::shared_ptr<FinderTrashing> finder; // absent: the Trash cannot be emptied
    DeletionLog log;

    struct Purged {
        std::int64_t count = 0; // items deleted (companions not counted)
        std::int64_t bytes = 0;
        bool operator==(const Purged&) const = default;
    };

    // The bytes in the Trash: measured when the folder can be listed, else as the Finder reports them; absent
    // when neither works.
    std::optional<std::int64_t> trashSize() const;

    // What emptying would delete: the Finder automation's own measure of the Trash it empties (on Linux every
    // Trash folder of the user that emptying acts on, each once, without the items it keeps whole),
    // else trashSize() without one. Absent when it cannot be told. The scan's Trash figure, so that the
    // figure and emptying agree.
    std::optional<FinderTrashing::Measured> emptiableSize() const;

    struct Emptied {
        bool logged = false;                // false when only writing the log entry failed
        std::int64_t bytes = 0;             // what was emptied, as logged
        std::vector<std::string> leftAlone; // what stays in the Trash and why, one text each

        bool operator==(const Emptied&) const = default;
    };

    // Empties the Trash through the Finder and logs it with the allocated bytes the Finder deleted when it
    // tells them, else with `knownSize` or the size measured first. An emptying that deleted some items and
    // kept others is logged with what it deleted; what it kept is in leftAlone. Throws TrashError:
    // unsupported without a Finder automation, the Finder's own TrashError, or scriptFailed for any other
    // failure.
    Emptied emptyTrash(std::optional<std::int64_t> knownSize = std::nullopt) const;

    // What emptying would leave in the Trash and why (a Trash folder left alone, an item kept whole), one
    // text each, as the Finder automation tells it before emptying; none without one. Never throws.
    std::vector<std::string> foldersLeftAlone() const;

    // Deletes for good the items this application moved straight into the Trash whose entries, among the
    // newest `limit` of the log, the predicate accepts, and logs them. An item counts as ours only when it
    // was added to the Trash between 2 s before and 600 s after its entry. Never throws.
    Purged purgeTrashedItems(const std::function<bool(const DeletionLogEntry&)>& predicate,
                             std::int64_t limit) const;
};

} // namespace Wrenbase
