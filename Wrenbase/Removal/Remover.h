#pragma once

#include "Wrenbase/Removal/DeletionLog.h"
#include "Wrenbase/Removal/RemovalMode.h"
#include "Wrenbase/Removal/RemovalResult.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Removal/Trashing.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Wrenbase {

// Carries out one removal: the guard decides what may go, each item is checked again right before it is
// touched, moved to the Trash or deleted with its companions, and every outcome is logged entry by entry.
struct Remover {
    // What an item on disk is, read without following a symbolic link.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool isSymlink = false;
        std::optional<std::string> resolved; // the real path, every link resolved; absent when unresolvable

        bool operator==(const Identity&) const = default;
    };

    SafetyGuard safety;
    std::shared_ptr<const Trashing> trasher;
    DeletionLog log;

    Remover(SafetyGuard safety, std::shared_ptr<const Trashing> trasher, DeletionLog log)
        : safety(std::move(safety)), trasher(std::move(trasher)), log(std::move(log)) {}

    // Blocking; the caller runs it off the main thread and stops a long removal only between calls. Never
    // throws: failures of the disk and of the log are counted in the result. When another program holds the
    // log's lock past RotatingLog::lockWait, nothing is touched: every candidate fails, with the words. A
    // deletion whose line cannot be written stops there: that item and every later one fail untouched, with
    // the words (logHeld's, or logUnwritable).
    RemovalResult remove(const std::vector<CleanupCandidate>& candidates, RemovalMode mode) const;

    // Why a deletion stopped when its log could not be written for another reason than a held lock.
    static constexpr const char* logUnwritable = "the deletion log could not be written";

    // The identity of the item at the path as written, absent when it cannot be examined.
    static std::optional<Identity> identity(const std::string& path);
};

} // namespace Wrenbase
