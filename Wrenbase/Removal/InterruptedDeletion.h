#pragma once

#include "Wrenbase/Removal/DeletionLog.h"
#include "Wrenbase/Removal/DeletionLogEntry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Wrenbase {

// Deletions for good that began (a "deleting" line) but never logged their outcome because the process died
// during them. Settling one logs what it freed and what is left, once, so the history shows it and the freed
// figures count it exactly once.
namespace InterruptedDeletion {

// "deleting": a deletion for good has begun; its bytes are the allocated bytes there when it began. Its
// outcome follows with the same path. One without an outcome was interrupted (the process died during it).
inline const LogStatus started{"deleting"};
// "partly-deleted": an interrupted deletion found unfinished; bytes are what it freed, the reason says what
// is left ("interrupted:BYTES").
inline const LogStatus partlyDone{"partly-deleted"};

// The "deleting" entries dated before `before` that no later entry for the same path follows. `history` is
// newest first, as DeletionLog::recent gives it; the result is oldest first.
std::vector<DeletionLogEntry> unfinished(const std::vector<DeletionLogEntry>& history, Date before);

// The outcome of an unfinished deletion, measured now: "deleted" with the logged bytes when nothing is left
// at its path, otherwise "partly-deleted" with the bytes freed (those logged at the start less those left)
// and the allocated bytes left in its reason.
DeletionLogEntry outcome(const DeletionLogEntry& intent, Date now);

// Logs the outcome of every unfinished deletion dated before `before`; returns how many were settled.
// Never throws: a log that cannot be read or written settles nothing.
std::size_t settle(const DeletionLog& log, Date before);

// The bytes left by an interrupted deletion, from a "partly-deleted" entry's reason.
std::optional<std::int64_t> bytesLeft(const DeletionLogEntry& entry);

// Allocated bytes of the item at `path` and everything in it (links not followed, other file systems not
// entered, hard links counted once); 0 when nothing is there.
std::int64_t allocatedBytes(const std::string& path);

} // namespace InterruptedDeletion

} // namespace Wrenbase
