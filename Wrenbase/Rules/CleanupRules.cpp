/*
 * Looks through known folders under the home folder, plus the applications folder, and turns what
 * it finds into unsized cleanup candidates. Each group of rules lists its folders, filters the
 * entries by name, kind or age, and returns specs; these are joined in a fixed order and then
 * converted, which is where owners are worked out. Age rules share one reading of the clock and
 * one notion of an item's newest date. A folder that is missing or cannot be listed simply
 * contributes nothing. Nothing is kept between calls, so each call reads the disk afresh.
 */
#include "Wrenbase/Rules/CleanupRules.h"

#include "Platform/DirectoryListing.h"
#include "Platform/ProcessTable.h"
#include "Platform/PropertyList.h"
#include "Platform/URLPaths.h"
#include "Platform/UserFolders.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Scan/PathUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace Wrenbase {

namespace fs = std::filesystem;

namespace {

// A derived-data record is small; anything bigger, a link or a FIFO in its place counts as unreadable.
constexpr std::size_t derivedDataRecordLimit = 1024 * 1024;

// The immediate contents of a folder, hidden entries included; empty when it cannot be listed.
std::vector<fs::path> contentsOf(const fs::path& folder) {
    // An error discards the whole listing, so callers see an unreadable folder as an empty one and
    // go on with their other places.
    Platform::DirectoryListing listing(folder);
    std::vector<fs::path> entries;
    if (listing.error() != 0) {
        return entries;
    }
    for (const auto& entry : listing.entries()) {
        entries.push_back(folder / entry.name);
    }
    return entries;
}

// What one lstat call tells the rules about an item; for a symbolic link it describes the link, so
// a link to a folder has `isFolder` false.
struct Attributes {
    bool isFolder = false;
    Date modified;
};

// The item's own content modification date and kind (a symbolic link is not followed).
std::optional<Attributes> attributesOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Attributes{
        S_ISDIR(info.st_mode),
        dateFromTimespec(info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec))};
}

// Resolves links for comparing two paths. A path that cannot be resolved, for example because it
// is missing, comes back as given, so the comparison still has a text to work with.
std::string realPathOr(const fs::path& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) != nullptr) {
        return buffer;
    }
    return path.native();
}

} // namespace

std::vector<CleanupCandidate> CleanupRules::candidates() const {
    // Read once, so that every rule measures idleness against the same moment.
    Date date = now();
    std::vector<CleanupCandidate> result;
    for (auto& spec : specs(date)) {
        std::optional<std::string> owner;
        if (spec.ownsAppCacheName) {
            // The spec's own name for the owner goes before the item's: for a folder "logs" inside
            // "foo", the owner is derived from "foo".
            std::string name = spec.ownerName.value_or(spec.url.filename().native());
            owner = spec.programOwned ? programOwner(name) : ownerBundleID(name);
        }
        // The 0 is the size in bytes, which the rules leave unmeasured.
        CleanupCandidate candidate(spec.url, 0, spec.kind, spec.cost, spec.lastUsed, std::move(owner),
                                   spec.preselected);
        candidate.minimumIdle = spec.minimumIdle;
        candidate.setMovedBy(spec.movedBy);
        result.push_back(std::move(candidate));
    }
    return result;
}

// The vendor table is consulted only for names that fail the bundle-identifier test. Its match is
// exact, case included: "Google" finds com.google, "google" finds no row.
std::optional<std::string> CleanupRules::ownerBundleID(std::string_view folderName) {
    if (PathUtils::looksLikeBundleID(folderName)) {
        return std::string(folderName);
    }
    for (const auto& [name, prefix] : vendorBundlePrefixes) {
        if (name == folderName) {
            return std::string(prefix);
        }
    }
    return std::nullopt;
}

std::optional<std::string> CleanupRules::programOwner(std::string_view folderName) {
    if (auto owner = ownerBundleID(folderName)) {
        return owner;
    }
    // Only ASCII letters, digits and - _ . + may appear, with at least one letter and no leading
    // dot. "my-tool" passes; "My Tool" fails on the space, "123" for want of a letter, and an
    // empty name skips the loop and fails the same way.
    bool letter = false;
    for (char c : folderName) {
        bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool other = (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '+';
        if (!alpha && !other) {
            return std::nullopt;
        }
        letter = letter || alpha;
    }
    if (!letter || folderName.starts_with(".")) {
        return std::nullopt;
    }
    return std::string(folderName);
}

std::vector<CleanupRules::Spec> CleanupRules::specs(Date now) const {
    fs::path library = home / "Library";
    std::vector<Spec> all = libraryCacheAndLogSpecs(library);
    // The calls in the braces run left to right, which fixes the rule order. Elements of an
    // initializer list are const, so the specs are copied out of it, not moved.
    for (auto&& part : {userCacheAndLogSpecs(now), developerSpecs(library, now), installerSpecs(library, now),
                        oldToolVersionSpecs()}) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

namespace {

// Idle for at least `seconds`: a newest date exists and lies at least that long before now (a future date
// never does).
bool idleFor(const std::optional<Date>& newest, Date now, double seconds) {
    // The limit itself counts as idle. With derivedDataIdle, 10,800 seconds or three hours, an
    // item last changed at 09:00 qualifies from 12:00 on.
    return newest && Platform::secondsBetween(*newest, now) >= seconds;
}

} // namespace

std::vector<CleanupRules::Spec> CleanupRules::libraryCacheAndLogSpecs(const fs::path& library) const {
    std::vector<Spec> specs;
    for (const auto& entry : contentsOf(library / "Caches")) {
        // The Yarn cache is a package cache with a rule of its own; the system's model cache is never
        // offered.
        if (entry.filename() == "Yarn" ||
            SafetyGuard::isModelBundleCache(PathUtils::canonicalComponents(entry))) {
            continue;
        }
        // The first `true` asks for an owner derived from the entry's name, the second preselects
        // it. There is no age test here, and files count as well as folders.
        specs.push_back(Spec{entry, CleanupKind::appCaches, RebuildCost::automatic, true, std::nullopt, true,
                             std::nullopt});
    }
    for (const auto& entry : contentsOf(library / "Logs")) {
        specs.push_back(
            Spec{entry, CleanupKind::logs, RebuildCost::automatic, true, std::nullopt, true, std::nullopt});
    }
    return specs;
}

// Gathers three kinds of entries: children of the user cache folder, session logs directly in the
// home folder, and logs one level down in the state folder. Cache and state entries carry the
// `movedBy` of the folder they were found in.
std::vector<CleanupRules::Spec> CleanupRules::userCacheAndLogSpecs(Date now) const {
    std::vector<Spec> specs;
    const Platform::UserFolder cache = Platform::cacheFolderInUse(home);
    for (const auto& entry : contentsOf(cache.path)) {
        std::string name = entry.filename().native();
        // Names in `buildCacheFolders` are left to developerSpecs, which waits until they are idle
        // and does not preselect them. Without this skip, "ccache" would also be offered here at
        // once and preselected.
        if (PathUtils::isOneOf(cacheFolderOwnRules, name) || PathUtils::isOneOf(buildCacheFolders, name) ||
            SafetyGuard::isModelBundleCache(PathUtils::canonicalComponents(entry))) {
            continue;
        }
        Spec spec{entry,       CleanupKind::appCaches, RebuildCost::automatic, true, std::nullopt, true,
                  std::nullopt};
        spec.programOwned = true;
        spec.movedBy = cache.movedBy;
        specs.push_back(std::move(spec));
    }
    for (const auto& entry : contentsOf(home)) {
        // The prefix also matches names such as ".xsession-errors.old", which are offered whatever
        // their age. Only the exact name has to be idle for 86,400 seconds, one day.
        if (entry.filename().native().starts_with(sessionLogPrefix) && !isFolder(entry)) {
            // The running session writes its own log; its rotated copies are done with.
            const bool live = entry.filename() == sessionLogPrefix;
            if (live && !idleFor(newestModification(entry), now, sessionLogIdle)) {
                continue;
            }
            specs.push_back(Spec{entry, CleanupKind::logs, RebuildCost::automatic, true, std::nullopt, true,
                                 std::nullopt});
        }
    }
    const Platform::UserFolder state = Platform::stateFolderInUse(home);
    for (const auto& program : PathUtils::childrenWithKeys(state.path)) {
        for (const auto& entry : contentsOf(program)) {
            std::string name = entry.filename().native();
            bool folder = isFolder(entry);
            // A folder must be named exactly "log" or "logs". A file needs something before
            // ".log", so a file called just ".log" fails. The attributes are checked because
            // isFolder is also false for an item that cannot be read.
            bool logs = folder ? PathUtils::isOneOf(stateLogFolderNames, name)
                               : name.size() > 4 && name.ends_with(".log") && attributesOf(entry).has_value();
            if (!logs) {
                continue;
            }
            Spec spec{entry, CleanupKind::logs, RebuildCost::automatic, true, std::nullopt,
                      true,  std::nullopt};
            // The entry's own name, such as "logs", says nothing about its program, so the owner
            // comes from the folder above.
            spec.ownerName = program.filename().native();
            spec.programOwned = true;
            spec.movedBy = state.movedBy;
            specs.push_back(std::move(spec));
        }
    }
    return specs;
}

std::vector<CleanupRules::Spec> CleanupRules::developerSpecs(const fs::path& library, Date now) const {
    fs::path developer = library / "Developer";
    std::vector<Spec> specs;
    for (const auto& folder : PathUtils::childrenWithKeys(developer / "Xcode/DerivedData")) {
        // The orphan test comes first: a folder whose workspace is gone is offered however
        // recently it changed, at no rebuild cost. The others must be idle, and pass that span on
        // as the candidate's minimum idle time.
        if (isOrphanedDerivedData(folder)) {
            specs.push_back(Spec{folder, CleanupKind::developerJunk, RebuildCost::automatic, false,
                                 std::nullopt, true, std::nullopt});
        } else if (idleFor(newestModification(folder), now, derivedDataIdle)) {
            specs.push_back(Spec{folder, CleanupKind::developerJunk, RebuildCost::slowerNextBuild, false,
                                 std::nullopt, true, derivedDataIdle});
        }
    }
    std::vector<fs::path> deviceSupport;
    for (auto platform : deviceSupportPlatforms) {
        // Builds names such as "Xcode/iOS DeviceSupport"; platforms without such a folder add
        // nothing.
        auto folders =
            PathUtils::childrenWithKeys(developer / "Xcode" / (std::string(platform) + " DeviceSupport"));
        deviceSupport.insert(deviceSupport.end(), folders.begin(), folders.end());
    }
    for (const auto& folder : deviceSupport) {
        // 2,592,000 seconds are 30 days.
        if (idleFor(newestModification(folder), now, deviceSupportIdle)) {
            specs.push_back(Spec{folder, CleanupKind::developerJunk, RebuildCost::redownload, false,
                                 std::nullopt, true, deviceSupportIdle});
        }
    }
    fs::path simulatorCaches = developer / "CoreSimulator/Caches";
    // Offered as one item and without an age test, unlike the folders around it.
    if (isFolder(simulatorCaches)) {
        specs.push_back(Spec{simulatorCaches, CleanupKind::developerJunk, RebuildCost::automatic, false,
                             std::nullopt, true, std::nullopt});
    }
    // Linux: the compilers' and build tools' caches in the user cache folder, filed as DerivedData is.
    const Platform::UserFolder cache = Platform::cacheFolderInUse(home);
    for (std::string_view name : buildCacheFolders) {
        const fs::path folder = cache.path / name;
        // isFolder does not follow links, so a cache folder that is itself a symbolic link is
        // passed over.
        if (isFolder(folder) && idleFor(newestModification(folder), now, derivedDataIdle)) {
            Spec spec{folder,
                      CleanupKind::developerJunk,
                      RebuildCost::slowerNextBuild,
                      false,
                      std::nullopt,
                      false,
                      derivedDataIdle};
            spec.movedBy = cache.movedBy;
            specs.push_back(std::move(spec));
        }
    }
    std::vector<fs::path> packageFolders;
    for (auto relative : packageCaches) {
        packageFolders.push_back(home / relative);
    }
    packageFolders.push_back(library / libraryPackageCache);
    for (const auto& folder : packageFolders) {
        if (!isFolder(folder)) {
            continue;
        }
        // Kept in a variable because the same date decides the age test and is shown as the last
        // use.
        auto newest = newestModification(folder);
        if (idleFor(newest, now, packageIdle)) {
            specs.push_back(Spec{folder, CleanupKind::developerJunk, RebuildCost::redownload, false, newest,
                                 true, packageIdle});
        }
    }
    return specs;
}

// Collects entries from all download places first, then judges them by extension and age in one
// loop. The system installers in the applications folder follow separately, since they are
// recognised by name.
std::vector<CleanupRules::Spec> CleanupRules::installerSpecs(const fs::path& library, Date now) const {
    std::vector<fs::path> entries = contentsOf(home / "Downloads");
    auto add = [&](const std::vector<fs::path>& more) {
        entries.insert(entries.end(), more.begin(), more.end());
    };
    add(contentsOf(home / "Desktop"));
    // Linux: the desktop's own download and desktop folders, when it names them otherwise.
    const Platform::DesktopFolders desktop = Platform::desktopFolders(home);
    for (const fs::path& folder : {desktop.download, desktop.desktop}) {
        // Desktop settings that name the usual folders must not list them a second time, or each
        // installer there would appear twice.
        if (folder != home / "Downloads" && folder != home / "Desktop") {
            add(contentsOf(folder));
        }
    }
    // Here the files sit one level deeper, so each child folder is listed in turn.
    for (const auto& folder :
         PathUtils::childrenWithKeys(library / "Containers/com.apple.mail/Data/Library/Mail Downloads")) {
        add(contentsOf(folder));
    }
    add(contentsOf(library / "iTunes/iPhone Software Updates"));

    const fs::path downloads = home / "Downloads";
    std::optional<std::vector<std::string>> running; // read once, when a downloaded AppImage is idle
    std::vector<Spec> specs;
    for (const auto& entry : entries) {
        std::string extension = entry.extension().native();
        // "Setup.DMG" has the extension ".DMG"; the dot is cut off and the rest folded to "dmg" to
        // match the tables. A non-empty extension has at least the dot, so substr(1) stays in
        // range.
        if (!extension.empty()) {
            extension = PathUtils::foldedName(extension.substr(1));
        }
        // An AppImage counts only directly inside a download folder; one on the desktop or among
        // mail attachments is ignored.
        bool appImage = extension == appImageExtension &&
                        (entry.parent_path() == downloads || entry.parent_path() == desktop.download);
        bool installer = PathUtils::isOneOf(installerExtensions, extension) ||
                         PathUtils::isOneOf(linuxInstallerExtensions, extension) || appImage;
        bool partial = PathUtils::isOneOf(partialDownloadExtensions, extension);
        if (!installer && !partial) {
            continue;
        }
        auto newest = newestModification(entry);
        // Age is tested first so that the process table is read only when an AppImage could be
        // offered. The entry is resolved before the search because the running paths are resolved
        // too.
        if (appImage && idleFor(newest, now, packageIdle)) {
            if (!running) {
                running = runningExecutables();
            }
            if (std::find(running->begin(), running->end(), realPathOr(entry)) != running->end()) {
                continue;
            }
        }
        if (idleFor(newest, now, packageIdle)) {
            // Partial downloads are filed as temporary files and preselected; finished installers
            // are left for the user to tick.
            specs.push_back(Spec{entry, partial ? CleanupKind::tempFiles : CleanupKind::installers,
                                 RebuildCost::redownload, false, newest, partial, std::nullopt});
        }
    }
    for (const auto& entry : contentsOf(applications)) {
        if (!entry.filename().native().starts_with("Install macOS") || entry.extension() != ".app") {
            continue;
        }
        auto newest = newestModification(entry);
        if (idleFor(newest, now, packageIdle)) {
            specs.push_back(Spec{entry, CleanupKind::installers, RebuildCost::redownload, false, newest,
                                 false, std::nullopt});
        }
    }
    return specs;
}

// Offers installed agent versions except the newest and the one the launcher leads to. With
// versions 1, 2 and 3, where 3 is newest and the launcher points at 2, only 1 is offered.
std::vector<CleanupRules::Spec> CleanupRules::oldToolVersionSpecs() const {
    std::vector<Spec> specs;
    for (const auto& agent : agents) {
        auto entries = contentsOf(home / agent.versions);
        // A single version has nothing older beside it, so the agent is skipped.
        if (entries.size() < 2) {
            continue;
        }
        std::string launcher = realPathOr(home / agent.launcher);
        std::vector<std::pair<fs::path, std::optional<Date>>> dated;
        for (const auto& entry : entries) {
            dated.emplace_back(entry, newestModification(entry));
        }
        // An entry without a readable date counts as the oldest possible. The strict comparison
        // keeps the first of several equal dates.
        auto newest = dated.begin();
        for (auto it = dated.begin() + 1; it != dated.end(); ++it) {
            if (it->second.value_or(Date::min()) > newest->second.value_or(Date::min())) {
                newest = it;
            }
        }
        for (const auto& [entry, date] : dated) {
            if (entry == newest->first) {
                continue;
            }
            std::string real = realPathOr(entry);
            // The launcher may resolve to the version itself or to a file inside it. The added
            // slash keeps "1.2" from matching a launcher inside "1.20".
            if (real == launcher || launcher.starts_with(real + "/")) {
                continue; // the version in use
            }
            specs.push_back(Spec{entry, CleanupKind::developerJunk, RebuildCost::recreatable, false, date,
                                 true, std::nullopt});
        }
    }
    return specs;
}

// Takes the later of the item's own date and those of its immediate children. Rewriting a file
// leaves its folder's date alone, so a folder dated Monday with a child changed on Wednesday gives
// Wednesday. Deeper levels are not read. An item that cannot be read gives no date, which idleFor
// treats as not idle.
std::optional<Date> CleanupRules::newestModification(const fs::path& url) {
    auto own = attributesOf(url);
    std::optional<Date> newest;
    if (own) {
        newest = own->modified;
    }
    if (own && own->isFolder) {
        for (const auto& child : contentsOf(url)) {
            if (auto attributes = attributesOf(child);
                attributes && (!newest || attributes->modified > *newest)) {
                newest = attributes->modified;
            }
        }
    }
    return newest;
}

// True only when the record names an absolute workspace path and nothing exists there. Every
// doubtful case, such as a missing record or a relative path, answers false, which leaves the
// folder to the ordinary age rule.
bool CleanupRules::isOrphanedDerivedData(const fs::path& folder) {
    auto record = Platform::PropertyList::read(folder / "info.plist", derivedDataRecordLimit);
    if (!record || record->dictionary() == nullptr) {
        return false;
    }
    auto workspace = record->string("WorkspacePath");
    if (!workspace || !workspace->starts_with("/")) {
        return false;
    }
    fs::path path = Platform::standardizedPath(*workspace);
    std::vector<std::string> components;
    for (const auto& component : path) {
        components.push_back(component.native());
    }
    // A workspace on another volume is only gone when that volume is mounted.
    if (components.size() > 2 && components[1] == "Volumes" &&
        !PathUtils::itemExists(fs::path("/Volumes") / components[2])) {
        return false;
    }
    return !PathUtils::itemExists(path);
}

bool CleanupRules::isFolder(const fs::path& url) {
    auto attributes = attributesOf(url);
    return attributes && attributes->isFolder;
}

std::vector<std::string> CleanupRules::runningExecutables() const {
    std::vector<std::string> paths;
    // value_or returns the list by value, so it lives for the whole loop. A process whose
    // executable cannot be read is left out.
    for (pid_t pid : Platform::processIdentifiers(processTable).value_or(std::vector<pid_t>{})) {
        if (auto executable = Platform::processExecutable(processTable, pid)) {
            std::string text = executable->native();
            // The kernel marks an executable replaced on disk.
            constexpr std::string_view deleted = " (deleted)";
            // With the mark left on, "/home/me/Downloads/a.AppImage (deleted)" would not match the
            // file now at that path, and it would be offered while its program runs.
            if (text.ends_with(deleted)) {
                text.resize(text.size() - deleted.size());
            }
            paths.push_back(realPathOr(text));
        }
    }
    return paths;
}

} // namespace Wrenbase
