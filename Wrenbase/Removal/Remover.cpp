#include "Wrenbase/Removal/Remover.h"

#include "Platform/AnchoredFolder.h"
#include "Platform/FileDescriptor.h"
#include "Platform/PermanentDelete.h"
#include "Platform/URLPaths.h"
#include "Wrenbase/Removal/InterruptedDeletion.h"
#include "Wrenbase/Removal/LogHeld.h"
#include "Wrenbase/Removal/TrashedItems.h"
#include "Wrenbase/Scan/FileStamp.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <exception>
#include <map>
#include <sys/stat.h>

namespace Wrenbase {

namespace {

std::optional<Remover::Identity> identityOf(const std::string& path, const struct stat& info) {
    Remover::Identity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.isSymlink = S_ISLNK(info.st_mode);
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) != nullptr) {
        identity.resolved = std::string(buffer);
    }
    return identity;
}

// Where an item was found, told by descriptors: the trusted root it was reached from, every folder passed
// from there without following a link, and the item itself.
struct Anchor {
    std::filesystem::path root;
    std::vector<Platform::FileIdentity> chain;
    Platform::FileIdentity item;
};

// The item's folder, opened from the first root that reaches it without a symbolic link on the way.
std::optional<Anchor> anchorOf(const std::filesystem::path& url,
                               const std::vector<std::filesystem::path>& roots) {
    std::filesystem::path standard = Platform::standardizedPath(url);
    std::string name = standard.filename().native();
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    for (const std::filesystem::path& root : roots) {
        if (!Platform::componentsBelow(root, standard.parent_path())) {
            continue;
        }
        std::optional<Platform::AnchoredFolder> folder = Platform::openAnchored(root, standard.parent_path());
        if (!folder) {
            continue;
        }
        if (std::optional<Platform::FileIdentity> item =
                Platform::entryIdentity(folder->folder.get(), name)) {
            return Anchor{root, std::move(folder->chain), *item};
        }
    }
    return std::nullopt;
}

// An item left untouched because its deletion could not be noted in the log first.
struct NotDeleted {};

} // namespace

std::optional<Remover::Identity> Remover::identity(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return identityOf(path, info);
}

RemovalResult Remover::remove(const std::vector<CleanupCandidate>& candidates, RemovalMode mode) const {
    // Nothing goes unless it can be recorded: a log whose lock another program keeps fails the removal whole
    // before anything is touched, rather than one wait per item.
    if (!candidates.empty()) {
        try {
            Platform::FileDescriptor probe(log.openLocked());
        } catch (const LogHeld& held) {
            RemovalResult refused;
            refused.failed = candidates;
            refused.failure = held.what();
            return refused;
        } catch (const std::exception&) {
            // Any other failure of the log is counted entry by entry below.
        }
    }
    // What every path was before the verdict: an item swapped in later is not the one the user chose.
    std::map<std::string, Identity> identities;
    // And how each was reached: a folder on the way swapped for a link later must not redirect the removal.
    std::map<std::string, Anchor> anchors;
    for (const CleanupCandidate& candidate : candidates) {
        auto record = [&](const std::filesystem::path& url) {
            if (std::optional<Identity> found = identity(url.native())) {
                identities.insert_or_assign(url.native(), *found);
            } else {
                identities.erase(url.native());
            }
            if (std::optional<Anchor> anchor = anchorOf(url, safety.rootFolders)) {
                anchors.insert_or_assign(url.native(), std::move(*anchor));
            } else {
                anchors.erase(url.native());
            }
        };
        record(candidate.url);
        for (const auto& companion : candidate.companions) {
            record(companion);
        }
    }

    SafetyGuard::Partition verdict = safety.partition(candidates);

    RemovalResult result;
    result.skipped = verdict.skipped;
    const Date date = std::chrono::system_clock::now();
    const LogMode logMode(std::string(toRaw(mode)));
    const LogStatus removed = mode == RemovalMode::trash ? LogStatus::trashed : LogStatus::deleted;
    const LogStatus removedWith =
        mode == RemovalMode::trash ? LogStatus::trashedWith : LogStatus::deletedWith;

    // Why nothing more is deleted for good: once a line could not be written, the next would most likely
    // fail the same way (and wait as long for a held lock), and a deletion nobody can see later must not
    // happen. Moves to the Trash go on: they can be undone.
    std::optional<std::string> halted;
    auto haltDeleting = [&](const std::exception& error) {
        if (mode != RemovalMode::delete_ || halted) {
            return;
        }
        halted = dynamic_cast<const LogHeld*>(&error) != nullptr ? std::string(error.what())
                                                                 : std::string(logUnwritable);
    };
    // Every line that should have been written and was not is counted, companions' included. After a halt
    // none is tried: each would wait for the same lock again.
    auto append = [&](std::int64_t bytes, const LogStatus& status, const std::filesystem::path& url,
                      std::optional<std::string> trashPath, std::optional<std::string> reason) {
        if (halted) {
            ++result.logFailures;
            return;
        }
        try {
            log.append({DeletionLogEntry{date, logMode, bytes, status, url.native(), std::move(trashPath),
                                         std::move(reason)}});
        } catch (const std::exception& error) {
            ++result.logFailures;
            haltDeleting(error);
        }
    };
    // The item at the path is still the one recorded before the verdict.
    auto unchanged = [&](const std::filesystem::path& url, const struct stat& info) {
        auto recorded = identities.find(url.native());
        return recorded != identities.end() && identityOf(url.native(), info) == recorded->second;
    };
    // The item's folder, opened again from the same root the same way, when every folder on the way and the
    // item itself are still those recorded before the verdict.
    auto reopen = [&](const std::filesystem::path& url) -> std::optional<Platform::AnchoredFolder> {
        auto recorded = anchors.find(url.native());
        if (recorded == anchors.end()) {
            return std::nullopt;
        }
        std::filesystem::path standard = Platform::standardizedPath(url);
        std::optional<Platform::AnchoredFolder> folder =
            Platform::openAnchored(recorded->second.root, standard.parent_path());
        if (!folder || folder->chain != recorded->second.chain ||
            Platform::entryIdentity(folder->folder.get(), standard.filename().native()) !=
                recorded->second.item) {
            return std::nullopt;
        }
        return folder;
    };
    // Removes one item in the call's mode, relative to its open folder; the Trash path when there is one.
    // Throws the system's error.
    auto removeItem = [&](const std::filesystem::path& url, const Platform::AnchoredFolder& folder,
                          std::int64_t bytes) -> std::optional<std::string> {
        std::string name = Platform::standardizedPath(url).filename().native();
        const Platform::FileIdentity& expected = anchors.at(url.native()).item;
        if (mode == RemovalMode::delete_) {
            // Logged before it begins, so a deletion cut short by a crash is found and settled later. An item
            // that counts carries what is there now, measured as the settling measures what is left, so that
            // the difference is what went (the scan's count may be older or smaller); companions count 0.
            // The line is our own note, not one of the outcomes the caller counts; when it cannot be written
            // nothing is deleted.
            const std::int64_t present = bytes > 0 ? InterruptedDeletion::allocatedBytes(url.native()) : 0;
            try {
                log.append({DeletionLogEntry{date, logMode, present > 0 ? present : bytes,
                                             InterruptedDeletion::started, url.native(), std::nullopt,
                                             std::nullopt}});
            } catch (const std::exception& error) {
                haltDeleting(error);
                throw NotDeleted{};
            }
            Platform::deletePermanentlyAt(folder.folder.get(), name, url, expected);
            return std::nullopt;
        }
        if (!trasher) {
            throw std::runtime_error("No Trash is available.");
        }
        // What goes is recorded beside the log, so that deleting it for good later deletes this item and
        // nothing that takes its name or place in the Trash meanwhile.
        std::optional<TrashedItem> item = TrashedItem::examine(folder.folder.get(), name, {});
        std::optional<std::filesystem::path> trashed =
            trasher->trashAt(folder.folder.get(), name, url, expected);
        if (trashed && item && item->device == expected.device && item->inode == expected.inode) {
            item->trashPath = trashed->native();
            try {
                TrashedItems::beside(log).append(*item);
            } catch (const std::exception&) {
                // Without its record the item is never deleted for good by the application: it stays.
            }
        }
        return trashed ? std::optional<std::string>(trashed->native()) : std::nullopt;
    };

    for (const SkippedItem& item : verdict.skipped) {
        append(item.candidate.bytes, LogStatus::skipped, item.candidate.url, std::nullopt,
               item.reason.code());
    }

    auto removeOne = [&](const CleanupCandidate& candidate) {
        const std::filesystem::path& url = candidate.url;
        if (halted) {
            result.failed.push_back(candidate);
            return;
        }
        struct stat info {};
        if (::lstat(url.c_str(), &info) != 0) {
            result.skipped.push_back({candidate, SkipReason::notFound()});
            append(candidate.bytes, LogStatus::skipped, url, std::nullopt, SkipReason::notFound().code());
            return;
        }
        bool changed = !unchanged(url, info);
        if (!changed && candidate.stamp) {
            std::optional<FileStamp> fresh = FileStamp::read(url);
            changed = !fresh || *fresh != *candidate.stamp;
        }
        std::optional<Platform::AnchoredFolder> folder;
        if (!changed) {
            folder = reopen(url);
            changed = !folder;
        }
        if (changed) {
            result.skipped.push_back({candidate, SkipReason::changed()});
            append(candidate.bytes, LogStatus::skipped, url, std::nullopt, SkipReason::changed().code());
            return;
        }

        std::optional<std::string> trashPath;
        try {
            trashPath = removeItem(url, *folder, candidate.bytes);
        } catch (const NotDeleted&) {
            result.failed.push_back(candidate);
            return;
        } catch (const std::exception& error) {
            result.failed.push_back(candidate);
            append(candidate.bytes, LogStatus::failed, url, std::nullopt,
                   std::string("error:") + error.what());
            return;
        }
        result.trashed.push_back(candidate);
        append(candidate.bytes, removed, url, trashPath, std::nullopt);

        for (const std::filesystem::path& companion : candidate.companions) {
            if (halted) {
                return; // the item went; what goes with it stays, as after a failure
            }
            struct stat companionInfo {};
            if (::lstat(companion.c_str(), &companionInfo) != 0) {
                continue; // already gone
            }
            std::optional<Platform::AnchoredFolder> companionFolder;
            if (unchanged(companion, companionInfo)) {
                companionFolder = reopen(companion);
            }
            if (!companionFolder) {
                append(0, LogStatus::skipped, companion, std::nullopt, SkipReason::changed().code());
                continue;
            }
            try {
                std::optional<std::string> companionTrashPath = removeItem(companion, *companionFolder, 0);
                append(0, removedWith, companion, companionTrashPath, std::nullopt);
            } catch (const NotDeleted&) {
                return;
            } catch (const std::exception& error) {
                append(0, LogStatus::failed, companion, std::nullopt, std::string("error:") + error.what());
            }
        }
    };
    for (const CleanupCandidate& candidate : verdict.allowed) {
        removeOne(candidate);
    }
    result.failure = halted;
    return result;
}

} // namespace Wrenbase
