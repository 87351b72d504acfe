#pragma once

#include "Spacewren/Services/CleaningMode.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

#include <QFuture>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Spacewren {

class DiskEngine;

// What a removal through the app model achieved.
struct RemovalOutcome {
    std::int64_t freed = 0;
    std::int64_t removed = 0;
    std::set<std::string> removedIDs; // ids of the candidates actually removed

    bool operator==(const RemovalOutcome&) const = default;
};

// The app model's removal operation and its engine, as the duplicate search reaches them.
class CandidateRemoving {
  public:
    virtual ~CandidateRemoving() = default;

    // Removes the candidates in chunks through the engine, showing `statusTitle` meanwhile; `mode` absent
    // means the mode of the settings; `toTrash` sends everything to the Trash; `showSummary` shows the
    // cleanup summary. Removes nothing, and names no removed id, when the keep list is unreadable or another
    // operation holds the model. The future finishes on the main thread.
    virtual QFuture<RemovalOutcome>
    removeCandidates(const std::vector<Wrenbase::CleanupCandidate>& candidates, const QString& statusTitle,
                     std::optional<CleaningMode> mode, bool toTrash, bool showSummary) = 0;

    // The engine the model holds for its whole life.
    virtual DiskEngine& engine() = 0;
};

} // namespace Spacewren
