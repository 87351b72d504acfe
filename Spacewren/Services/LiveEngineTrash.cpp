/*
 * Runs trash, history, put-back and duplicate-search work as detached tasks at the userInitiated
 * level, on copies of the engine's members. Reading the history first settles interrupted
 * deletions, so the entries returned already reflect that step. The file stamp is the exception:
 * it is read on the calling thread and returned directly.
 */
#include "Spacewren/Services/LiveEngine.h"

#include "Spacewren/Services/DetachedTask.h"

#include "Platform/UserFolders.h"

#include "Wrenbase/Removal/InterruptedDeletion.h"
#include "Wrenbase/Removal/PutBack.h"
#include "Wrenbase/Rules/DuplicateFinder.h"
#include "Wrenbase/Rules/ScanSettings.h"

namespace Spacewren {

namespace fs = std::filesystem;
using namespace Wrenbase;

namespace {

// Log entries the purge looks through.
constexpr std::int64_t purgeReadLimit = 20'000;
// Files smaller than this are not searched for duplicates.
constexpr std::int64_t duplicateMinBytes = 1'000'000;

} // namespace

QFuture<DiskEngine::Emptied> LiveEngine::emptyTrash(std::optional<std::int64_t> knownSize) {
    return DetachedTask::run([trash = trash_, knownSize] { return trash.emptyTrash(knownSize); },
                             DetachedTask::userInitiated);
}

QFuture<std::vector<std::string>> LiveEngine::trashFoldersLeftAlone() {
    return DetachedTask::run([trash = trash_] { return trash.foldersLeftAlone(); },
                             DetachedTask::userInitiated);
}

QFuture<DiskEngine::Purged> LiveEngine::purgeTrashed(PurgePredicate predicate) {
    return DetachedTask::run(
        [trash = trash_, predicate = std::move(predicate)] {
            return trash.purgeTrashedItems(predicate, purgeReadLimit);
        },
        DetachedTask::userInitiated);
}

QFuture<std::vector<DeletionLogEntry>> LiveEngine::history(int limit) {
    return DetachedTask::run(
        [log = log_, limit, settled = settled_, started = started_] {
            // The flag is shared by the history calls, so the first one settles and any that
            // overlap wait for it before reading. If settling throws, this call fails and the flag
            // stays unset, so the next call tries again.
            std::call_once(*settled, [&] { InterruptedDeletion::settle(log, started); });
            return log.recent(limit);
        },
        DetachedTask::userInitiated);
}

QFuture<void> LiveEngine::putBack(const DeletionLogEntry& entry,
                                  const std::vector<DeletionLogEntry>& history) {
    return DetachedTask::run([log = log_, entry, history] { PutBack::restore(entry, history, log); },
                             DetachedTask::userInitiated);
}

QFuture<std::vector<DuplicateGroup>> LiveEngine::findDuplicates() {
    // The settings object is built only to get the standard large-file roots for this home folder.
    std::vector<fs::path> roots = ScanSettings({}, 0, std::nullopt, env_.home).largeFileRoots;
    roots.push_back(env_.home / "Pictures");
    // Linux: the desktop's own pictures folder, when it names it otherwise; it is no large-file root.
    if (const fs::path pictures = Platform::desktopFolders(env_.home).pictures;
        pictures != env_.home / "Pictures") {
        // With a desktop folder of Bilder in the home folder, both Pictures and Bilder are
        // searched. The comparison above keeps an identical path from being added twice.
        roots.push_back(pictures);
    }
    return DetachedTask::runStoppable([finder = DuplicateFinder{roots, duplicateMinBytes}](
                                          std::stop_token token) { return finder.findGroups(token); },
                                      DetachedTask::userInitiated);
}

std::optional<Wrenbase::FileStamp> LiveEngine::fileStamp(const fs::path& url) {
    return Wrenbase::FileStamp::read(url);
}

} // namespace Spacewren
