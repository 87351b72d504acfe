#pragma once

#include "Spacewren/Services/DirectEngine.h"
#include "Spacewren/Services/ScanStream.h"

#include "Wrenbase/Removal/DeletionLogEntry.h"
#include "Wrenbase/Removal/RemovalMode.h"
#include "Wrenbase/Removal/RemovalResult.h"
#include "Wrenbase/Removal/TrashError.h"
#include "Wrenbase/Removal/TrashService.h"
#include "Wrenbase/Rules/DuplicateGroup.h"
#include "Wrenbase/Scan/Distribution.h"
#include "Wrenbase/Scan/VolumeUsage.h"

#include <QFuture>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Spacewren {

// The one engine the application reaches the disk, the removal machinery, the deletion log and the Trash
// through. It lives on the main thread; the same rules for futures hold as for DirectEngine. Several
// operations may be in flight at once: the engine does not serialise them.
class DiskEngine : public DirectEngine {
  public:
    using PurgePredicate = std::function<bool(const Wrenbase::DeletionLogEntry&)>;
    using Purged = Wrenbase::TrashService::Purged;
    using Emptied = Wrenbase::TrashService::Emptied;

    // Fixed for the engine's lifetime.
    virtual Wrenbase::Distribution distribution() const = 0;
    // Total and available bytes of the startup volume; the last good reading (zeros before the first) when
    // the volume cannot be read.
    virtual Wrenbase::VolumeUsage volumeUsage() = 0;
    // Starts a whole-disk scan at once. The stream delivers progress, one category event per sized category
    // and one finished event, then ends; it fails when the scan fails. Cancelling or destroying the stream
    // stops the scan.
    virtual std::unique_ptr<ScanStream> scan() = 0;
    // Removes with every safety check and logs each outcome; never fails as a whole.
    virtual QFuture<Wrenbase::RemovalResult> remove(const std::vector<Wrenbase::CleanupCandidate>& candidates,
                                                    Wrenbase::RemovalMode mode) = 0;
    // Free bytes of the startup volume right now.
    virtual std::int64_t availableCapacity() = 0;
    // Empties the whole Trash and logs what it deleted: the bytes emptied, whether the log entry was written
    // and what stayed (Trash folders left alone, items kept whole). May fail with Wrenbase::TrashError.
    virtual QFuture<Emptied> emptyTrash(std::optional<std::int64_t> knownSize) = 0;
    // What emptying would leave in the Trash and why, one text each; told before the user empties.
    virtual QFuture<std::vector<std::string>> trashFoldersLeftAlone() = 0;
    // Shows the Trash folder; true when it opened.
    virtual bool openTrash() = 0;
    // Deletes for good what this application moved to the Trash and the predicate accepts.
    virtual QFuture<Purged> purgeTrashed(PurgePredicate predicate) = 0;
    // The newest log entries, newest first, at most `limit`; empty when the log cannot be read.
    virtual QFuture<std::vector<Wrenbase::DeletionLogEntry>> history(int limit) = 0;
    // Moves a logged Trash batch back; its companions are found in `history`. May fail.
    virtual QFuture<void> putBack(const Wrenbase::DeletionLogEntry& entry,
                                  const std::vector<Wrenbase::DeletionLogEntry>& history) = 0;
    // Bundle identifiers of the running applications.
    virtual std::set<std::string> runningApps() = 0;
    // Groups of identical files, each group's first file the suggested keeper. Cancelling the future stops
    // the search; a cancelled future carries no result.
    virtual QFuture<std::vector<Wrenbase::DuplicateGroup>> findDuplicates() = 0;
    // The stamp of an item as it is now, to compare with the one a search recorded; absent when it is gone.
    virtual std::optional<Wrenbase::FileStamp> fileStamp(const std::filesystem::path& url) = 0;
    // The candidates with their standing refusals judged again under the protections and keep list in force
    // now: a refusal that no longer holds is lifted, a new one marks the item unticked. An engine without
    // refusals answers them unchanged.
    virtual QFuture<std::vector<Wrenbase::CleanupCandidate>>
    judgeStandingRefusals(std::vector<Wrenbase::CleanupCandidate> candidates) {
        return QtFuture::makeReadyFuture(std::move(candidates));
    }
};

} // namespace Spacewren
