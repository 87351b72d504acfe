/*
 * Searches the user's Application Support and settings folders for the caches of Chromium-style
 * profiles and makes one candidate per application folder. `find` fills a map from a group key,
 * such as "Slack" or "Google/Chrome", to cache folders, then turns each group into a candidate
 * with the first folder as its path and the others as companions. Both places share the same walk
 * but name the owner differently: through fixed tables and installed .app bundles in the first,
 * through desktop entries in the second. `isChromiumCacheFolder` works apart from this, testing
 * one folded path against the same name tables and the disk as it is at that moment.
 */
#include "Wrenbase/Rules/AppSupportCaches.h"

#include "Platform/ApplicationURLs.h"
#include "Platform/DirectoryListing.h"
#include "Platform/URLPaths.h"
#include "Platform/UserDatabase.h"
#include "Platform/UserFolders.h"
#include "Wrenbase/Scan/PathUtils.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <utf8proc.h>

namespace Wrenbase {

namespace fs = std::filesystem;

namespace {

// The cache folders found for one key, in path order; none when the key found nothing.
std::optional<std::vector<fs::path>>
sortedFolders(const std::string& key, const std::map<std::string, std::vector<fs::path>>& groups) {
    auto found = groups.find(key);
    if (found == groups.end() || found->second.empty()) {
        return std::nullopt;
    }
    std::vector<fs::path> folders = found->second;
    // The first folder becomes the candidate's path, so sorting keeps that choice independent of
    // the order in which directories are read.
    std::sort(folders.begin(), folders.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return folders;
}

// Info.plist files are small; a bigger one (or a link, FIFO or device in its place) is not read.
constexpr std::size_t infoPlistLimit = 1024 * 1024;

// The first exact match in a small table, letter case included: "Code" is found where "code" is
// not.
template <std::size_t N>
std::optional<std::string_view>
lookUp(const std::array<std::pair<std::string_view, std::string_view>, N>& table, std::string_view key) {
    for (const auto& [name, value] : table) {
        if (name == key) {
            return value;
        }
    }
    return std::nullopt;
}

// Folds a name table the same way as the path components it is compared with in
// `isChromiumCacheFolder`.
template <std::size_t N> std::set<std::string> lowercased(const std::array<std::string_view, N>& table) {
    std::set<std::string> result;
    for (auto name : table) {
        result.insert(PathUtils::foldedName(name));
    }
    return result;
}

// Built on the first call and then shared. The language runs the initialisation of a local static
// once even when threads race for it, which matters because `isChromiumCacheFolder` may be called
// from any thread.
const std::set<std::string>& foldedCacheFolderNames() {
    static const std::set<std::string> names = lowercased(AppSupportCaches::cacheFolderNames);
    return names;
}

const std::set<std::string>& foldedServiceWorkerCacheNames() {
    static const std::set<std::string> names = lowercased(AppSupportCaches::serviceWorkerCacheNames);
    return names;
}

// What could be read of a folder's names: a listing that fails part-way keeps its first names.
std::vector<std::string> namesIn(const fs::path& folder) {
    Platform::DirectoryListing listing(folder);
    std::vector<std::string> names;
    for (const auto& entry : listing.entries()) {
        names.push_back(entry.name);
    }
    return names;
}

// Canonical components are lower-cased. Where the file system tells letter case apart, the folders they stand
// for are found by comparing folded names level by level (a few at most: names differing only in case).
std::vector<fs::path> foldersNamedBy(const std::vector<std::string>& components) {
    // Caps the matches kept per level, so that many names differing only in case cannot multiply
    // the folders to list. The first ones met are kept.
    constexpr std::size_t maximumMatches = 16;
    std::vector<fs::path> current;
    std::size_t first = 0;
    // An absolute path starts with a "/" component and is searched from the root; anything else is
    // searched from the working directory.
    if (!components.empty() && components.front() == "/") {
        current.emplace_back("/");
        first = 1;
    } else {
        current.emplace_back(".");
    }
    for (std::size_t i = first; i < components.size() && !current.empty(); ++i) {
        const std::string& component = components[i];
        std::vector<fs::path> next;
        // Each match of the level above is searched, so with both "Code" and "code" on disk the
        // two branches are followed side by side. A level without a match leaves the list empty
        // and ends the search.
        for (const auto& folder : current) {
            for (const auto& name : namesIn(folder)) {
                if (next.size() < maximumMatches && PathUtils::foldedName(name) == component) {
                    next.push_back(folder / name);
                }
            }
        }
        current = std::move(next);
    }
    return current;
}

} // namespace

AppSupportCaches::AppSupportCaches(fs::path home, std::optional<std::vector<fs::path>> applications)
    : home(std::move(home)) {
    // A list that is given but empty still counts as given: no application is looked up then, and
    // the defaults are not used.
    if (applications) {
        this->applications = std::move(*applications);
    } else {
        // `this->home` is needed here, as the plain name means the parameter, which has already
        // been moved from.
        this->applications = {fs::path("/Applications"), this->home / "Applications"};
    }
    desktopFolders = Platform::desktopDataFolders();
}

// The leaf of a group key: its last "/"-separated non-empty part, or the whole key when it has none.
static std::string leafOf(const std::string& key) {
    std::string leaf = key;
    std::size_t end = key.size();
    // Walks back over trailing slashes: "Google/Chrome" gives "Chrome" and "Google/" gives
    // "Google", while "/" has no non-empty part and is returned whole.
    while (end > 0) {
        std::size_t slash = key.rfind('/', end - 1);
        std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (start < end) {
            leaf = key.substr(start, end - start);
            break;
        }
        if (slash == std::string::npos || slash == 0) {
            break;
        }
        end = slash;
    }
    return leaf;
}

std::vector<CleanupCandidate> AppSupportCaches::find(std::stop_token token) const {
    Groups groups;
    collectSupportFolder(home / "Library/Application Support", groups, token);
    // Built once and used for each group of the first pass, so the application folders are listed
    // a single time.
    InstalledIndex installed = installedApps(applications);
    std::vector<CleanupCandidate> result;
    for (const auto& entry : groups) {
        if (auto found = candidate(entry.first, groups, installed)) {
            result.push_back(std::move(*found));
        }
    }
    // A separate map, so that a key found in both places, such as "Code", gives two candidates
    // instead of one mixed group.
    Groups settings;
    const Platform::UserFolder config = Platform::configFolderInUse(home);
    collectSupportFolder(config.path, settings, token);
    for (const auto& entry : settings) {
        if (auto found = linuxCandidate(entry.first, settings)) {
            // A settings folder a variable moved is searched, but what it holds is only ever ticked by hand.
            found->setMovedBy(config.movedBy);
            result.push_back(std::move(*found));
        }
    }
    return result;
}

void AppSupportCaches::collectSupportFolder(const fs::path& support, Groups& groups,
                                            const std::stop_token& token) {
    for (const auto& folder : PathUtils::childrenWithKeys(support)) {
        if (token.stop_requested()) {
            break;
        }
        std::string name = folder.filename().native();
        if (name.starts_with("com.apple.")) {
            continue;
        }
        if (PathUtils::isOneOf(vendorParents, name)) {
            // A vendor's folder is no application itself, so each child gets a key of its own,
            // such as "Google/Chrome". Depth starts at 2 because the child lies one level lower,
            // which makes the search end at the same distance below the support folder.
            for (const auto& application : PathUtils::childrenWithKeys(folder)) {
                collectCacheFolders(application, 2, name + "/" + application.filename().native(), groups,
                                    token);
            }
        } else {
            collectCacheFolders(folder, 1, name, groups, token);
        }
    }
}

std::optional<CleanupCandidate> AppSupportCaches::linuxCandidate(const std::string& key,
                                                                 const Groups& groups) const {
    std::optional<std::vector<fs::path>> sorted = sortedFolders(key, groups);
    if (!sorted) {
        return std::nullopt;
    }
    std::vector<fs::path> folders = std::move(*sorted);
    std::string leaf = leafOf(key);

    // The owner is the program's desktop ID, so that the running-program check can match it.
    std::optional<std::string> owner;
    // The table is asked with the whole key, since it holds entries like "Microsoft/Microsoft
    // Teams"; a key it lacks falls back to the leaf.
    std::string desktopID = std::string(lookUp(linuxDesktopIDs, key).value_or(leaf));
    auto entries = Platform::applicationURLs(desktopID, desktopFolders);
    if (!entries.empty()) {
        // Takes the file name of the entry found, without its extension, so the owner has the
        // spelling of the installed entry and not that of the cache folder's parent.
        owner = entries.front().stem().native();
    } else if (PathUtils::looksLikeBundleID(leaf)) {
        owner = leaf;
    }
    // The Linux names go first, then the general ones, then the leaf itself: "google-chrome"
    // becomes "Google Chrome", "Code" becomes "Visual Studio Code", and an unlisted name stays as
    // it is.
    std::string title =
        std::string(lookUp(linuxDisplayNames, leaf).value_or(lookUp(displayNames, leaf).value_or(leaf)));
    // `sortedFolders` gives no value instead of an empty list, so there is a first folder here.
    fs::path url = folders.front();
    std::vector<fs::path> companions(folders.begin() + 1, folders.end());
    // Without an owner there is nothing to match against the running programs, so the candidate is
    // offered unticked.
    bool preselected = owner.has_value();
    return CleanupCandidate(url, 0, CleanupKind::appCaches, RebuildCost::automatic, std::nullopt,
                            std::move(owner), preselected, std::move(title), std::move(companions));
}

void AppSupportCaches::collectCacheFolders(const fs::path& folder, int depth, const std::string& key,
                                           Groups& groups, const std::stop_token& token) {
    // Folders at depths 1 to 5 are searched, those at depth 6 are not. This bounds the recursion,
    // and a stop request keeps what the groups already hold.
    if (depth > 5 || token.stop_requested()) {
        return;
    }
    auto subfolders = PathUtils::childrenWithKeys(folder);
    // The transparent comparison lets the string views of the marker table be looked up without
    // building strings.
    std::set<std::string, std::less<>> names;
    for (const auto& subfolder : subfolders) {
        names.insert(subfolder.filename().native());
    }
    // In Chromium's layout "Local State" is a file, which the folder listing leaves out.
    if (PathUtils::itemExists(folder / "Local State")) {
        names.insert("Local State");
    }
    // Decided from the complete list of names before a subfolder is judged, because a name like
    // "Cache" counts only beside a marker. Some markers are cache folders themselves: a folder
    // holding "GPUCache" is a profile by that alone.
    bool profile = std::any_of(profileMarkers.begin(), profileMarkers.end(),
                               [&](std::string_view marker) { return names.contains(marker); });
    for (const auto& subfolder : subfolders) {
        std::string name = subfolder.filename().native();
        if (profile && PathUtils::isOneOf(cacheFolderNames, name)) {
            // Taken whole and not entered, so a group never holds a folder together with one
            // inside it.
            groups[key].push_back(subfolder);
        } else if (profile && name == "Service Worker") {
            // Only the listed parts are collected; what else the folder holds is neither taken nor
            // searched.
            for (const auto& part : PathUtils::childrenWithKeys(subfolder)) {
                if (PathUtils::isOneOf(serviceWorkerCacheNames, part.filename().native())) {
                    groups[key].push_back(part);
                }
            }
        } else if (PathUtils::isOneOf(neverTouchNames, name) || PathUtils::isOneOf(cacheFolderNames, name)) {
            continue;
        } else {
            // The key is passed on unchanged, so the caches of "Default" and "Profile 1" both end
            // up under "Google/Chrome".
            collectCacheFolders(subfolder, depth + 1, key, groups, token);
        }
    }
}

std::optional<CleanupCandidate> AppSupportCaches::candidate(const std::string& key, const Groups& groups,
                                                            const InstalledIndex& installed) {
    std::optional<std::vector<fs::path>> sorted = sortedFolders(key, groups);
    if (!sorted) {
        return std::nullopt;
    }
    std::vector<fs::path> folders = std::move(*sorted);

    std::string leaf = leafOf(key);

    std::optional<std::string> owner;
    // The table is keyed by the whole group key and goes first: "Google/Chrome" gives
    // "com.google.Chrome". Next comes a leaf that looks like an identifier itself, and only then
    // is an installed application's Info.plist read.
    if (auto known = lookUp(bundleIDs, key)) {
        owner = std::string(*known);
    } else if (PathUtils::looksLikeBundleID(leaf)) {
        owner = leaf;
    } else {
        owner = installedBundleID(leaf, installed);
    }
    std::string title;
    if (auto known = lookUp(displayNames, leaf)) {
        title = std::string(*known);
    } else {
        // The file name of a matching installed application serves as the title, and failing that
        // the folder's own name.
        title = installedAppName(leaf, installed).value_or(leaf);
    }
    fs::path url = folders.front();
    std::vector<fs::path> companions(folders.begin() + 1, folders.end());
    // A group whose owner stays unknown is still offered, but not ticked.
    bool preselected = owner.has_value();
    return CleanupCandidate(url, 0, CleanupKind::appCaches, RebuildCost::automatic, std::nullopt,
                            std::move(owner), preselected, std::move(title), std::move(companions));
}

AppSupportCaches::InstalledIndex AppSupportCaches::installedApps(const std::vector<fs::path>& applications) {
    InstalledIndex index;
    for (const auto& folder : applications) {
        std::vector<fs::path> entries;
        std::error_code error;
        fs::directory_iterator it(folder, error);
        // The error-code forms keep a missing or unreadable folder from throwing. The entries are
        // gathered before use, so a listing that breaks off part-way adds nothing to the index.
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            entries.push_back(it->path());
        }
        if (error) {
            continue;
        }
        for (const auto& entry : entries) {
            if (entry.extension() == ".app") {
                // Keeps the entry already there, so with the default folders an application in
                // "/Applications" wins over one of the same normalized name in the home folder.
                index.try_emplace(normalizedAppName(entry.stem().native()), entry);
            }
        }
    }
    return index;
}

std::string AppSupportCaches::normalizedAppName(std::string_view text) {
    // Lower-cased and composed, so that names differing only in how an accent is encoded agree; then whole
    // characters are kept when they are letters or numbers (an accent stays with its letter).
    std::string folded = PathUtils::foldedName(text);
    std::string result;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(folded.data());
    auto length = static_cast<utf8proc_ssize_t>(folded.size());
    utf8proc_ssize_t offset = 0;
    // A negative value means that no character precedes, so the next code point starts a new one.
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    bool keeping = false;
    while (offset < length) {
        utf8proc_int32_t codepoint = 0;
        // Gives the number of bytes read, or a negative value for malformed input. In that case
        // one byte is skipped and the break state starts afresh.
        utf8proc_ssize_t used = utf8proc_iterate(bytes + offset, length - offset, &codepoint);
        if (used <= 0) {
            ++offset; // not UTF-8: neither a letter nor a number
            previous = -1;
            state = 0;
            continue;
        }
        // Keeping or dropping is decided at the first code point of a character, and the marks
        // that follow share its fate. "Visual Studio Code" becomes "visualstudiocode", and
        // "Brave-Browser" becomes "bravebrowser".
        if (previous < 0 || utf8proc_grapheme_break_stateful(previous, codepoint, &state)) {
            switch (utf8proc_category(codepoint)) {
            case UTF8PROC_CATEGORY_LU:
            case UTF8PROC_CATEGORY_LL:
            case UTF8PROC_CATEGORY_LT:
            case UTF8PROC_CATEGORY_LM:
            case UTF8PROC_CATEGORY_LO:
            case UTF8PROC_CATEGORY_ND:
            case UTF8PROC_CATEGORY_NL:
            case UTF8PROC_CATEGORY_NO:
                keeping = true;
                break;
            default:
                keeping = false;
                break;
            }
        }
        if (keeping) {
            result.append(folded, static_cast<std::size_t>(offset), static_cast<std::size_t>(used));
        }
        previous = codepoint;
        offset += used;
    }
    return result;
}

std::optional<Platform::PropertyList> AppSupportCaches::installedInfoPlist(const std::string& leaf,
                                                                           const InstalledIndex& installed) {
    // The leaf is normalized just as the index keys were, so folder and application names match
    // despite differences in case, spaces or punctuation.
    auto found = installed.find(normalizedAppName(leaf));
    if (found == installed.end()) {
        return std::nullopt;
    }
    auto plist = Platform::PropertyList::read(found->second / "Contents/Info.plist", infoPlistLimit);
    // A property list can have a root other than a dictionary, in which no key could be looked up.
    if (!plist || plist->dictionary() == nullptr) {
        return std::nullopt;
    }
    return plist;
}

std::optional<std::string> AppSupportCaches::installedBundleID(const std::string& leaf,
                                                               const InstalledIndex& installed) {
    auto plist = installedInfoPlist(leaf, installed);
    return plist ? plist->string("CFBundleIdentifier") : std::nullopt;
}

// Works from the bundle's file name alone, so a title is found even when its Info.plist cannot be
// read.
std::optional<std::string> AppSupportCaches::installedAppName(const std::string& leaf,
                                                              const InstalledIndex& installed) {
    auto found = installed.find(normalizedAppName(leaf));
    if (found == installed.end()) {
        return std::nullopt;
    }
    return found->second.stem().native();
}

// Whether the folded components lie in a user settings folder: a ".config" folder, or the user's own.
static bool inSettingsFolder(const std::vector<std::string>& components) {
    // A ".config" component counts at any position in the path, not just below the home folder.
    if (std::find(components.begin(), components.end(), ".config") != components.end()) {
        return true;
    }
    std::vector<std::string> folder =
        Platform::standardizedComponents(Platform::configFolder(Platform::userHome()));
    // Folded like the components passed in, or a capital letter in the folder's path would prevent
    // a match.
    for (auto& component : folder) {
        component = PathUtils::foldedName(component);
    }
    // The settings folder itself does not count as lying inside. The size test also goes first
    // because `equal` reads as many components as the folder has.
    return folder.size() < components.size() && std::equal(folder.begin(), folder.end(), components.begin());
}

bool AppSupportCaches::isChromiumCacheFolder(const std::vector<std::string>& components) {
    if (components.empty() ||
        (std::find(components.begin(), components.end(), "application support") == components.end() &&
         !inSettingsFolder(components))) {
        return false;
    }
    const std::string& last = components.back();
    // The folder that should hold the marker: the parent of a plain cache folder, but two levels
    // up for a service-worker part, so ".../default/service worker/cachestorage" gives
    // ".../default".
    std::vector<std::string> profile;
    if (foldedCacheFolderNames().contains(last)) {
        profile.assign(components.begin(), components.end() - 1);
    } else if (components.size() >= 2 && components[components.size() - 2] == "service worker" &&
               foldedServiceWorkerCacheNames().contains(last)) {
        profile.assign(components.begin(), components.end() - 2);
    } else {
        return false;
    }
    // On a file system that ignores case the folded path names the folder itself.
    fs::path direct;
    for (const auto& component : profile) {
        direct /= component;
    }
    auto holdsMarker = [](const fs::path& folder) {
        return std::any_of(profileMarkers.begin(), profileMarkers.end(),
                           [&](std::string_view marker) { return PathUtils::itemExists(folder / marker); });
    };
    // Tries the folded path as it stands before any folder is listed. An empty path is left out,
    // since the markers would then be looked for in the working directory.
    if (!direct.empty() && holdsMarker(direct)) {
        return true;
    }
    // Where letter case counts, a folded ".../.config/code" does not lead to the folder "Code", so
    // the real spellings are searched for on disk and one match with a marker is enough.
    for (const auto& folder : foldersNamedBy(profile)) {
        if (holdsMarker(folder)) {
            return true;
        }
    }
    return false;
}

} // namespace Wrenbase
