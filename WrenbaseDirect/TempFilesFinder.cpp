/*
 * Finds the user's own idle files and folders directly under temporary folders and returns them as
 * cleanup candidates; nothing is removed here. The constructor settles the roots, taking
 * defaultRoots() when none are given. find() then lists each root and puts every child through
 * tests on name, owner and type, idle size and, for some roots, use by a running process. Whether
 * a root counts as shared steers the outcome: it decides the rebuild cost and the preselection,
 * and outside /private/tmp it also brings in the extra name test and the open-file test.
 */
#include "WrenbaseDirect/TempFilesFinder.h"

#include "Platform/Confstr.h"
#include "Platform/DirectoryListing.h"
#include "Platform/ProcessTable.h"
#include "Platform/URLPaths.h"
#include "Platform/UserDatabase.h"
#include "Platform/UserFolders.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Scan/IdleCheck.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace WrenbaseDirect {

namespace fs = std::filesystem;
using Wrenbase::CleanupCandidate;

namespace {

// Whether `path` or anything below it is among `held`.
bool isHeld(const std::set<std::string>& held, const std::string& path) {
    // The set is sorted, so the first entry not below "path/" is inside the folder if anything is.
    // With "/tmp/a-b" and "/tmp/a/x" held, asking for "/tmp/a" searches from "/tmp/a/" and lands
    // on "/tmp/a/x". The added slash keeps "/tmp/ab" from counting as a child.
    if (held.contains(path)) {
        return true;
    }
    const std::string folder = path + "/";
    auto it = held.lower_bound(folder);
    return it != held.end() && it->starts_with(folder);
}

// The variable that moved the folder the system names, when `folder` is that one.
std::string movingVariable(const fs::path& folder, const std::optional<Platform::UserFolder>& named) {
    if (!named || Platform::standardizedPath(named->path) != Platform::standardizedPath(folder)) {
        return {};
    }
    return named->movedBy;
}

} // namespace

// Inside the initializers the names mean the parameters, not the members. A list that is given but
// empty is kept, and find() then examines nothing.
TempFilesFinder::TempFilesFinder(double idleHours, std::optional<std::vector<Root>> roots,
                                 std::function<Wrenbase::Date()> now)
    : idleHours(idleHours), roots(roots ? std::move(*roots) : defaultRoots()), now(std::move(now)) {}

std::vector<TempFilesFinder::Root> TempFilesFinder::defaultRoots() {
    std::vector<Root> roots{{fs::path(sharedTemporaryFolder), std::nullopt}};
    for (std::string_view folder : Platform::sharedTemporaryFolders) {
        roots.push_back({fs::path(folder), std::nullopt});
    }
    // TMPDIR=/tmp must not make the shared folder's items look like the user's own. The guard asks the same
    // reader for its roots.
    if (auto temporary = confstrFolder(Platform::userTemporaryDirectoryName);
        temporary && !isSharedFolder(*temporary)) {
        roots.push_back(
            {*temporary, std::nullopt, movingVariable(*temporary, Platform::temporaryFolderInUse())});
    }
    if (auto cache = confstrFolder(Platform::userCacheDirectoryName)) {
        // Naming the children explicitly is what lets "com.apple.metal" through, since the skip
        // rules would turn it away for its "com.apple." prefix.
        roots.push_back({*cache, std::set<std::string>(cacheNames.begin(), cacheNames.end()),
                         movingVariable(*cache, Platform::cacheFolderInUse(Platform::userHome()))});
    }
    return roots;
}

std::optional<fs::path> TempFilesFinder::confstrFolder(std::int32_t name) {
    // The first call has no buffer and only asks for the size needed, terminator included; 0 means
    // the name has no value. The second call fills a buffer of that size.
    std::size_t length = Platform::confstr(name, nullptr, 0);
    if (length < 1) {
        return std::nullopt;
    }
    std::string buffer(length, '\0');
    if (Platform::confstr(name, buffer.data(), buffer.size()) < 1) {
        return std::nullopt;
    }
    // Cuts the terminator off. When there is none, find() gives npos and the minimum leaves the
    // size as it is.
    buffer.resize(std::min(buffer.find('\0'), buffer.size()));
    std::string text = Wrenbase::replacingInvalidUTF8(buffer);
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.back() != '/') {
        text.push_back('/');
    }
    return fs::path(text);
}

bool TempFilesFinder::isSkippedName(std::string_view name) {
    return name.starts_with("com.apple.") || name.starts_with(".") || name == "TemporaryItems" ||
           name.ends_with(".sock") || name.starts_with("launchd") ||
           Wrenbase::SafetyGuard::isSecurityToolBundle(name);
}

bool TempFilesFinder::isSharedFolder(const fs::path& folder) {
    // The whole path must match, so a folder inside "/private/tmp" is not itself a shared folder
    // by this test.
    const std::string path = Platform::standardizedPath(folder).native();
    return path == sharedTemporaryFolder || Platform::isSharedTemporaryFolder(path);
}

std::optional<std::set<std::string>> TempFilesFinder::heldPaths(const fs::path& table) {
    // An absent result means that nothing is known about open files, which find() must not mistake
    // for an empty set.
    auto processes = Platform::processIdentifiers(table);
    if (!processes) {
        return std::nullopt;
    }
    std::set<std::string> held;
    auto add = [&held](const fs::path& link) {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
        // readlink() adds no terminator, so the length it returns is used, and it is checked
        // before the buffer is read. Targets such as "socket:[123]" have no leading slash and are
        // dropped, as are links that vanished when their process ended.
        if (length > 0 && buffer[0] == '/') {
            held.emplace(buffer, static_cast<std::size_t>(length));
        }
    };
    for (pid_t pid : *processes) {
        const fs::path process = table / std::to_string(pid);
        add(process / "cwd");
        Platform::DirectoryListing descriptors(process / "fd");
        for (const auto& entry : descriptors.entries()) {
            add(process / "fd" / entry.name);
        }
    }
    return held;
}

std::vector<CleanupCandidate> TempFilesFinder::find(std::stop_token token) const {
    // Taken once, so every item is judged against the same moment. With idleHours at 24 the cutoff
    // is 86,400 seconds before now.
    const Wrenbase::Date cutoff =
        now() - std::chrono::duration_cast<Wrenbase::Date::duration>(Wrenbase::Seconds(idleHours * 3600));
    const uid_t user = ::getuid();
    std::vector<CleanupCandidate> found;
    // The outer optional tells whether the process table has been read yet, the inner one whether
    // that reading succeeded.
    std::optional<std::optional<std::set<std::string>>> held; // read once, when a shared folder needs it
    for (const Root& root : roots) {
        Platform::DirectoryListing listing(root.url);
        if (listing.error() != 0) {
            continue; // a listing that fails part-way is a failed listing
        }
        const std::string rootPath = Platform::standardizedPath(root.url).native();
        // A temporary folder others may write to is shared, whatever its name. (The cache folder, whose few
        // names are listed, is checked where it is read.)
        const bool shared =
            isSharedFolder(root.url) ||
            (!root.only && !Platform::isPrivateFolder(Platform::resolvingSymlinksInPath(root.url)));
        // Covers each shared root except /private/tmp, including a root that counts as shared only
        // because it is not private. These get the two extra tests below.
        const bool linuxShared = shared && rootPath != sharedTemporaryFolder;
        for (const auto& entry : listing.entries()) {
            Wrenbase::checkCancellation(token);
            if (root.only ? !root.only->contains(entry.name) : isSkippedName(entry.name)) {
                continue;
            }
            if (linuxShared && Wrenbase::SafetyGuard::isSharedTemporaryName(entry.name)) {
                continue;
            }
            const fs::path item = root.url / entry.name;
            struct stat info {};
            // lstat() looks at a link itself rather than its target, so symbolic links fail the
            // type test, as sockets and pipes do.
            if (::lstat(item.c_str(), &info) != 0 || info.st_uid != user ||
                !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))) {
                continue;
            }
            // Walking a tree can visit up to itemLimit items, so it comes after the tests that
            // need only a name or one lstat().
            auto bytes = Wrenbase::IdleCheck::idleSize(item, cutoff, itemLimit);
            if (!bytes || *bytes < minimumBytes) {
                continue;
            }
            if (linuxShared) {
                // Another program may still be using what it left here: whatever is held open stays.
                if (!held) {
                    held = heldPaths();
                }
                // When the process table could not be read, every item of such a root is treated
                // as held and left out.
                if (!*held || isHeld(**held, rootPath + "/" + entry.name)) {
                    continue;
                }
            }
            // What lies in a shared folder may not be possible to recreate, so it is marked
            // irreversible and not preselected; items of private roots get the opposite on both
            // counts.
            CleanupCandidate& candidate = found.emplace_back(
                item, *bytes, Wrenbase::CleanupKind::tempFiles,
                shared ? Wrenbase::RebuildCost::irreversible : Wrenbase::RebuildCost::automatic,
                Wrenbase::dateFromTimespec(info.st_mtim.tv_sec,
                                           static_cast<std::uint32_t>(info.st_mtim.tv_nsec)),
                std::nullopt, !shared);
            candidate.setMovedBy(root.movedBy);
        }
    }
    // Items of equal size keep the order in which the roots and their listings gave them.
    std::stable_sort(found.begin(), found.end(),
                     [](const CleanupCandidate& a, const CleanupCandidate& b) { return a.bytes > b.bytes; });
    return found;
}

} // namespace WrenbaseDirect
