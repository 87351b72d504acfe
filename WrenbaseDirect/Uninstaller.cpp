/*
 * Lists installed programs, gathers what belongs to one of them for removal, and finds leftovers
 * whose program is gone. The work is spread over ProgramSource objects for bundles, AppImages,
 * Flatpaks and desktop entries, which sources() builds anew for a call; the code here merges their
 * answers, drops duplicates, applies the shared rules and measures sizes. candidates() and
 * orphans() only describe items, while removeForGood() and uninstallFlatpak() act on them. Doubt
 * makes the offer smaller: a second copy of a program holds back its related files, and a source
 * that cannot tell what is installed stops the search for leftovers.
 */
#include "WrenbaseDirect/Uninstaller.h"

#include "Platform/DesktopEntry.h"
#include "Platform/DirectoryListing.h"
#include "Platform/PropertyList.h"
#include "Platform/URLPaths.h"
#include "Platform/UserFolders.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Scan/FileStamp.h"
#include "Wrenbase/Scan/IdleCheck.h"
#include "Wrenbase/Scan/PathUtils.h"
#include "WrenbaseDirect/AppImageSource.h"
#include "WrenbaseDirect/BundleSource.h"
#include "WrenbaseDirect/DesktopEntrySource.h"
#include "WrenbaseDirect/FlatpakSource.h"
#include "WrenbaseDirect/LocalizedStandardCompare.h"
#include "WrenbaseDirect/ProgramFiles.h"
#include "WrenbaseDirect/ProgramSource.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <utf8proc.h>

namespace WrenbaseDirect {

namespace fs = std::filesystem;
using Wrenbase::CleanupCandidate;
using Wrenbase::CleanupKind;
using Wrenbase::RebuildCost;
namespace PathUtils = Wrenbase::PathUtils;

namespace {

// The text form used as the key wherever two paths are compared or duplicates are dropped.
std::string standardized(const fs::path& path) {
    return Platform::standardizedPath(path).native();
}

// What the user sees as characters (extended grapheme clusters); bytes for a text that is not UTF-8.
std::size_t characterCount(std::string_view text) {
    // A cluster is counted when a break comes before a code point, and the first one always
    // counts. An "e" followed by a combining accent is therefore 1. The state is carried from call
    // to call because some breaks, such as those between flag emoji, depend on more than the two
    // neighbouring code points.
    std::size_t count = 0;
    utf8proc_int32_t state = 0;
    utf8proc_int32_t previous = -1;
    std::size_t offset = 0;
    while (offset < text.size()) {
        utf8proc_int32_t codepoint = 0;
        utf8proc_ssize_t used =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()) + offset,
                             static_cast<utf8proc_ssize_t>(text.size() - offset), &codepoint);
        if (used <= 0) {
            return text.size();
        }
        if (previous < 0 || utf8proc_grapheme_break_stateful(previous, codepoint, &state)) {
            ++count;
        }
        previous = codepoint;
        offset += static_cast<std::size_t>(used);
    }
    return count;
}

std::string trimmed(std::string_view text, std::string_view characters) {
    // Works on bytes, so the characters to trim must be ASCII. Text made up of nothing else gives
    // an empty string.
    std::size_t start = text.find_first_not_of(characters);
    if (start == std::string_view::npos) {
        return {};
    }
    std::size_t end = text.find_last_not_of(characters);
    return std::string(text.substr(start, end - start + 1));
}

bool startsWithDotted(std::string_view text, std::string_view base) {
    // The dot keeps neighbours apart: "com.acme.app.helper" starts with "com.acme.app" in this
    // sense, but "com.acme.apple" does not, and neither does "com.acme.app" itself.
    return text.size() > base.size() && text.starts_with(base) && text[base.size()] == '.';
}

// Sizes in one pass; none when the pass is stopped, the scanner's one failure.
std::map<fs::path, std::int64_t> measured(const Wrenbase::FileScanner& scanner,
                                          const std::vector<fs::path>& urls, std::stop_token token) {
    if (urls.empty()) {
        return {};
    }
    try {
        return scanner.itemSizes(urls, std::move(token));
    } catch (const Wrenbase::Cancelled&) {
        // Callers read a missing size in their own way: installedApps() and candidates() fall back
        // to 0 bytes, while orphans() leaves the item out.
        return {};
    }
}

// Whether the lower-cased leftover name n is an installed identifier, a part of one, or one's helper process.
bool belongsToInstalled(const std::string& n, const std::set<std::string>& installed) {
    for (const std::string& identifier : installed) {
        // Both directions count. With "com.acme.app" installed, "com.acme.app.cache" belongs to
        // it, and so does the shorter "com.acme", which its programs may share. Both sides must
        // already be folded, since the comparison is exact.
        if (n == identifier || startsWithDotted(n, identifier) || startsWithDotted(identifier, n)) {
            return true;
        }
        for (std::string_view suffix : Uninstaller::processSuffixes) {
            if (!n.ends_with(suffix)) {
                continue;
            }
            // Removes the process suffix and at most one separator before it. If "helper" is a
            // suffix, "com.acme.app-helper" becomes "com.acme.app" and is compared again. The
            // parent direction is not tried here.
            std::string base = n.substr(0, n.size() - suffix.size());
            if (!base.empty() && (base.back() == '.' || base.back() == '-' || base.back() == '_')) {
                base.pop_back();
            }
            if (!base.empty() && (base == identifier || startsWithDotted(base, identifier))) {
                return true;
            }
        }
    }
    return false;
}

using Sources = std::vector<std::unique_ptr<ProgramSource>>;

// Takes its items by value and moves them out of that copy, so a temporary can be passed without
// copying its elements.
template <typename T> void append(std::vector<T>& to, std::vector<T> items) {
    to.insert(to.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

// Every source's removable programs, a program given once, then every source's other programs.
std::vector<InstalledApp> allPrograms(const Sources& sources) {
    // Passed to every source in turn, so that they share one record of what has been listed.
    std::set<fs::path> listed;
    std::vector<InstalledApp> apps;
    for (const auto& source : sources) {
        append(apps, source->removablePrograms(listed));
    }
    // Must be complete before the second round starts, because each source is given the removable
    // programs of all of them, with their paths resolved.
    std::set<fs::path> removable;
    for (const InstalledApp& app : apps) {
        removable.insert(ProgramFiles::resolved(app.url));
    }
    for (const auto& source : sources) {
        append(apps, source->otherPrograms(removable));
    }
    return apps;
}

// The desktop entries of the data folders, read on first use.
DesktopEntries lazyDesktopEntries(const Uninstaller::Desktop& desktop) {
    // The shared pointer lets all copies of the returned function use one reading. Folders and
    // languages are captured by value, so the function does not depend on the Desktop it was made
    // from. Nothing is locked here, so the copies are meant for one thread.
    auto read = std::make_shared<std::optional<std::vector<Platform::DesktopEntry>>>();
    return [read, folders = desktop.dataFolders,
            languages = desktop.languages]() -> const std::vector<Platform::DesktopEntry>& {
        if (!*read) {
            *read = Platform::desktopEntries(folders, languages);
        }
        return **read;
    };
}

} // namespace

Uninstaller::Uninstaller(fs::path home, std::optional<std::vector<fs::path>> appRoots,
                         std::optional<std::vector<fs::path>> idRoots, Wrenbase::FileScanner scanner,
                         AppRegistry registry, double orphanMinAge)
    : home(std::move(home)), scanner(scanner), registry(std::move(registry)), orphanMinAge(orphanMinAge) {
    // The parameters hide the members of the same name, and the parameter home has already been
    // moved from, so the defaults are built from this->home. A list that is given but empty stays
    // empty.
    this->appRoots =
        appRoots ? std::move(*appRoots) : std::vector<fs::path>{"/Applications", this->home / "Applications"};
    this->idRoots =
        idRoots
            ? std::move(*idRoots)
            : std::vector<fs::path>{"/System/Applications", "/opt/homebrew/Caskroom", "/usr/local/Caskroom",
                                    this->home / "Library/Application Support/Setapp/Applications"};
    // The order matters: the first data folder is the one that userFlatpak() and
    // Desktop::movedBy() work with.
    desktop.dataFolders = Platform::applicationDataFolders(this->home);
    desktop.dataMovedBy = Platform::dataFolderInUse(this->home).movedBy;
    desktop.appImageFolders = {this->home / "Applications", this->home / ".local/bin",
                               this->home / "Downloads"};
    desktop.pathFolders = Platform::executableSearchFolders();
    desktop.languages = Platform::userLanguages();
}

// MARK: installed applications

std::vector<fs::path> Uninstaller::sortedChildren(const fs::path& folder) {
    Platform::DirectoryListing listing(folder);
    // A listing that reports an error gives no children at all, not the part that was read.
    if (listing.error() != 0) {
        return {};
    }
    std::vector<std::string> names;
    names.reserve(listing.entries().size());
    for (const auto& entry : listing.entries()) {
        names.push_back(entry.name);
    }
    // Sorted by bytes, so results do not depend on the order in which the file system returns
    // names.
    std::sort(names.begin(), names.end());
    std::vector<fs::path> children;
    children.reserve(names.size());
    for (const std::string& name : names) {
        children.push_back(folder / name);
    }
    return children;
}

// Depth counts the levels of folders examined: 1 looks only at the direct children of root, and 2
// also inside each plain folder there. A bundle ends the descent, so applications nested in
// another application are not reported.
std::vector<fs::path> Uninstaller::findApps(const fs::path& root, int depth) {
    std::vector<fs::path> bundles;
    for (const fs::path& child : sortedChildren(root)) {
        if (!PathUtils::isFolder(child)) {
            continue;
        }
        if (child.extension() == ".app") {
            bundles.push_back(child);
        } else if (depth > 1) {
            auto inner = findApps(child, depth - 1);
            bundles.insert(bundles.end(), inner.begin(), inner.end());
        }
    }
    return bundles;
}

Uninstaller::Bundles Uninstaller::allApps() const {
    Bundles bundles;
    auto add = [&](const std::vector<fs::path>& roots, int depth) {
        for (const fs::path& root : roots) {
            for (fs::path& bundle : findApps(root, depth)) {
                // Read before the path is moved into the result on the next line.
                BundleInfo info = bundleInfo(bundle);
                bundles.emplace_back(std::move(bundle), std::move(info));
            }
        }
    };
    // The second list goes one level deeper because a Caskroom keeps its applications as
    // name/version/Some.app, which is three levels down.
    add(appRoots, 2);
    add(idRoots, 3);
    return bundles;
}

Uninstaller::BundleInfo Uninstaller::bundleInfo(const fs::path& bundle) {
    fs::path plist = bundle / "Contents/Info.plist";
    if (!PathUtils::itemExists(plist)) {
        // A wrapped iOS application keeps its Info.plist in the application inside "Wrapper".
        for (const fs::path& child : sortedChildren(bundle / "Wrapper")) {
            // The children are sorted, so with several applications the first by name is taken
            // each time.
            if (child.extension() == ".app") {
                plist = child / "Info.plist";
                break;
            }
        }
    }
    auto list = Platform::PropertyList::read(plist);
    if (!list || list->dictionary() == nullptr) {
        // Kept apart from noID() on purpose: installedBundleIDs() gives up on an unreadable bundle
        // but simply passes over one that has no identifier.
        return BundleInfo::unreadable();
    }
    auto identifier = list->string("CFBundleIdentifier");
    if (!identifier || identifier->empty()) {
        return BundleInfo::noID();
    }
    return BundleInfo::app(std::move(*identifier), list->string("CFBundleName"));
}

bool Uninstaller::isSafeBundleID(std::string_view text) {
    // Allows 1 to 255 bytes of ASCII letters, digits, dots and hyphens without two dots in a row.
    // "com.acme.App-2" passes; "com..acme", "com.acme/x" and "my_app" do not. With no slash
    // allowed, the text stays a single path component.
    if (text.empty() || text.size() >= 256 || text.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-';
    });
}

bool Uninstaller::isSafePathComponent(std::string_view text) {
    if (text.empty() || text == "." || text == "..") {
        return false;
    }
    // The length is given explicitly because the literal contains a NUL, at which the view would
    // otherwise end and leave that character unchecked.
    if (text.find_first_of(std::string_view("/:\0", 3)) != std::string_view::npos) {
        return false;
    }
    // The limit is in characters as the user sees them, so the byte length may be larger.
    return characterCount(text) <= 255;
}

std::vector<InstalledApp> Uninstaller::installedApps(std::stop_token token) const {
    // The bundles of appRoots, then the desktop's programs the user can remove.
    std::vector<InstalledApp> apps;
    // Sources can report the same program under differently written paths. The first one wins,
    // which makes the order in sources() matter.
    std::set<std::string> seen;
    std::set<fs::path> listed;
    for (const auto& source : sources(true)) {
        for (InstalledApp& app : source->removablePrograms(listed)) {
            if (seen.insert(standardized(app.url)).second) {
                apps.push_back(std::move(app));
            }
        }
    }

    std::vector<fs::path> urls;
    urls.reserve(apps.size());
    for (const InstalledApp& app : apps) {
        urls.push_back(app.url);
    }
    auto sizes = measured(scanner, urls, std::move(token));
    for (InstalledApp& app : apps) {
        auto size = sizes.find(app.url);
        // Anything without a measured size, as after a stop request, is still listed, with 0
        // bytes.
        app.bytes = size != sizes.end() ? size->second : 0;
    }

    std::stable_sort(apps.begin(), apps.end(), [](const InstalledApp& a, const InstalledApp& b) {
        // Equal names are ordered by identifier, which keeps copies of a program in a steady
        // order.
        if (int order = localizedStandardCompare(a.name, b.name)) {
            return order < 0;
        }
        return a.bundleID < b.bundleID;
    });
    return apps;
}

// MARK: uninstall candidates

std::vector<CleanupCandidate> Uninstaller::candidates(const InstalledApp& app, std::stop_token token) const {
    // Programs marked as the system vendor's own get no candidates, not even the bundle.
    if (app.isApple) {
        return {};
    }
    std::vector<CleanupCandidate> result;
    // This reference is valid only until the next emplace_back() on result, so every field of the
    // bundle is set before the related files are added.
    CleanupCandidate& bundle =
        result.emplace_back(app.url, app.bytes, CleanupKind::appLeftovers, RebuildCost::irreversible,
                            app.lastUsed, app.bundleID, true);
    bundle.stamp = Wrenbase::FileStamp::read(app.url);
    bundle.fileKind = Wrenbase::FileKind::app;
    const std::string ownerName = normalizedAppName(app.name);
    bundle.ownerName = ownerName;

    // Every installed program of every source, the bundles of idRoots and the system's programs included.
    const Sources all = sources(true);
    std::vector<InstalledApp> others = allPrograms(all);
    // The program itself is still offered; only its related files are held back.
    if (sibling(app, others)) {
        return result; // another copy shares the Library entries
    }

    std::vector<fs::path> related = relatedFiles(app);
    auto sizes = measured(scanner, related, std::move(token));
    for (const fs::path& url : related) {
        auto size = sizes.find(url);
        // One source vouching for the path is enough. The remaining files are listed too, but the
        // user has to pick them.
        const bool preselected = std::any_of(all.begin(), all.end(),
                                             [&](const auto& source) { return source->isPreselected(url); });
        CleanupCandidate& item =
            result.emplace_back(url, size != sizes.end() ? size->second : 0, CleanupKind::appLeftovers,
                                RebuildCost::irreversible, std::nullopt, app.bundleID, preselected);
        item.ownerName = ownerName;
        item.setMovedBy(desktop.movedBy(url));
    }
    return result;
}

std::optional<InstalledApp> Uninstaller::sibling(const InstalledApp& app,
                                                 const std::vector<InstalledApp>& apps) {
    // The program is told from its copies by path, not by identifier, since a second copy has the
    // same identifier.
    const std::string self = standardized(app.url);
    const std::string identifier = PathUtils::foldedName(app.bundleID);
    const std::string name = normalizedAppName(app.name);
    for (const InstalledApp& other : apps) {
        if (standardized(other.url) == self) {
            continue;
        }
        const std::string otherIdentifier = PathUtils::foldedName(other.bundleID);
        // Related identifiers count in either direction: "com.acme.app" and "com.acme.app.beta"
        // are siblings, as are two programs whose names agree once edition suffixes are gone.
        if (otherIdentifier == identifier || startsWithDotted(otherIdentifier, identifier) ||
            startsWithDotted(identifier, otherIdentifier) || normalizedAppName(other.name) == name) {
            return other;
        }
    }
    return std::nullopt;
}

std::string Uninstaller::normalizedAppName(std::string_view name) {
    // Composed first, so that names match whichever way their accents are encoded.
    std::string text = trimmed(PathUtils::foldedName(name), " \t");
    for (std::string_view suffix : editionSuffixes) {
        if (!text.ends_with(suffix)) {
            continue;
        }
        std::string_view rest = std::string_view(text).substr(0, text.size() - suffix.size());
        // The suffix must stand apart from the name. If "beta" is one, "acme beta" becomes "acme"
        // but "acmebeta" stays whole. At most one suffix is removed, and a name that is nothing
        // but a suffix is kept.
        if (!rest.empty() && (rest.back() == ' ' || rest.back() == '-' || rest.back() == '_')) {
            return trimmed(rest, " -_");
        }
    }
    return text;
}

std::vector<fs::path> Uninstaller::relatedFiles(const InstalledApp& app) const {
    std::vector<fs::path> items;
    for (const auto& source : sources(true)) {
        append(items, source->relatedFiles(app));
    }

    const auto homeComponents = PathUtils::canonicalComponents(home);
    const auto applicationsComponents = PathUtils::canonicalComponents("/Applications");
    std::set<std::string> seen;
    std::vector<fs::path> kept;
    for (fs::path& item : items) {
        // The path is recorded before the disk is asked, so a path named by several sources is
        // checked for existence once.
        if (!seen.insert(standardized(item)).second || !PathUtils::itemExists(item)) {
            continue;
        }
        auto components = PathUtils::canonicalComponents(item);
        // A last filter over whatever the sources name: items outside the home folder and
        // /Applications are dropped. Comparing canonical components rather than text keeps
        // "/Users/ann2" from passing as a part of "/Users/ann".
        if (PathUtils::isInside(components, homeComponents, false) ||
            PathUtils::isInside(components, applicationsComponents, false)) {
            kept.push_back(std::move(item));
        }
    }
    return kept;
}

bool Uninstaller::launchAgentBelongs(const fs::path& plist, const InstalledApp& app) {
    if (plist.extension() != ".plist") {
        return false;
    }
    // A file named after the identifier is accepted without being read. Any other has to start a
    // program inside the bundle.
    if (plist.filename().native() == app.bundleID + ".plist") {
        return true;
    }
    auto list = Platform::PropertyList::read(plist);
    if (!list || list->dictionary() == nullptr) {
        return false;
    }
    std::optional<std::string> program = list->string("Program");
    // "Program" takes precedence. Without it the first of "ProgramArguments" is the program, but
    // only if every argument is a string; otherwise the list is ignored.
    if (!program) {
        const auto* arguments = list->member("ProgramArguments");
        const auto* array = arguments != nullptr ? arguments->array() : nullptr;
        if (array != nullptr && !array->empty() &&
            std::all_of(array->begin(), array->end(), [](const Platform::PropertyList& item) {
                return std::holds_alternative<std::string>(item.value);
            })) {
            program = std::get<std::string>(array->front().value);
        }
    }
    // A relative program cannot be placed inside or outside the bundle, so it does not count as
    // belonging.
    if (!program || !program->starts_with('/')) {
        return false;
    }
    return PathUtils::isInside(fs::path(*program), app.url, false);
}

bool Uninstaller::isPreselectedLeftover(const fs::path& url, const fs::path& library) {
    auto components = PathUtils::canonicalComponents(url);
    return std::any_of(preselectedFolders.begin(), preselectedFolders.end(), [&](std::string_view folder) {
        return PathUtils::isInside(components, PathUtils::canonicalComponents(library / folder), false);
    });
}

// MARK: leftovers of removed applications

std::vector<Uninstaller::OrphanEntry> Uninstaller::orphanEntries() const {
    std::vector<OrphanEntry> entries;
    for (const auto& row : orphanFolders) {
        for (fs::path& child : sortedChildren(library() / row.folder)) {
            std::string name = child.filename().native();
            if (!row.suffix.empty()) {
                if (!name.ends_with(row.suffix)) {
                    continue;
                }
                // For a row with the suffix ".plist", "com.acme.app.plist" gives the name
                // "com.acme.app" while the path keeps the full file name. A child called just
                // ".plist" leaves an empty name and is skipped below.
                name.resize(name.size() - row.suffix.size());
            }
            if (!name.empty()) {
                entries.push_back({std::move(name), std::move(child)});
            }
        }
    }
    return entries;
}

std::optional<std::set<std::string>> Uninstaller::installedBundleIDs(const Bundles& bundles) const {
    std::set<std::string> identifiers;
    // The registry's functions may be unset, and calling an empty std::function throws, so each is
    // tested first.
    if (registry.runningBundleIDs) {
        identifiers = registry.runningBundleIDs();
    }
    for (const auto& [url, info] : bundles) {
        if (info.kind == BundleInfo::Kind::unreadable) {
            // A partial set would make the leftovers of the unread application look abandoned, so
            // the caller gets no set at all.
            return std::nullopt; // what that bundle is cannot be told
        }
        if (info.kind == BundleInfo::Kind::app) {
            identifiers.insert(info.bundleID);
        }
    }
    return identifiers;
}

std::vector<CleanupCandidate> Uninstaller::orphans(const std::set<std::string>& alsoInstalled,
                                                   std::stop_token token) const {
    // What every source has installed; when one cannot tell, nothing is offered.
    std::set<std::string> installed;
    std::vector<OrphanEntry> entries;
    for (const auto& source : sources(true)) {
        auto identifiers = source->installedIDs();
        if (!identifiers) {
            return {};
        }
        for (const std::string& identifier : *identifiers) {
            // Identifiers, command names and leftover names are all folded the same way, so the
            // comparisons below ignore how each was written.
            installed.insert(PathUtils::foldedName(identifier));
        }
        append(entries, source->orphanEntries());
    }
    for (const std::string& identifier : alsoInstalled) {
        installed.insert(PathUtils::foldedName(identifier));
    }
    std::set<std::string> executables;
    for (const std::string& name : pathExecutables()) {
        executables.insert(PathUtils::foldedName(name));
    }
    // An entry must have been left alone since this moment, which is orphanMinAge seconds before
    // the search.
    const Wrenbase::Date cutoff =
        std::chrono::system_clock::now() -
        std::chrono::duration_cast<Wrenbase::Date::duration>(Wrenbase::Seconds(orphanMinAge));

    std::set<std::string> seen;
    std::vector<OrphanEntry> kept;
    for (OrphanEntry& entry : entries) {
        // From here on the text tests come first, then the registry, and last the idle check,
        // which has to look at the disk.
        if (!seen.insert(standardized(entry.url)).second) {
            continue;
        }
        if (!PathUtils::looksLikeBundleID(entry.name)) {
            continue;
        }
        const std::string name = PathUtils::foldedName(entry.name);
        auto has = [&](auto words, auto test) {
            return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return test(word); });
        };
        if (has(excludedPrefixes, [&](std::string_view prefix) { return name.starts_with(prefix); }) ||
            has(excludedWords, [&](std::string_view word) { return name.find(word) != std::string::npos; })) {
            continue;
        }
        // A command on the search path protects only a leftover with exactly its name, whereas an
        // installed identifier also protects its parts and helpers.
        if (belongsToInstalled(name, installed) || executables.contains(name)) {
            continue;
        }
        // Asked with the name as it is on disk, not the folded one.
        if (registry.isRegistered && registry.isRegistered(entry.name)) {
            continue;
        }
        if (!Wrenbase::IdleCheck::isIdle(entry.url, cutoff, orphanItemLimit, {}, true)) {
            continue;
        }
        kept.push_back(std::move(entry));
    }
    if (kept.empty()) {
        return {};
    }

    std::vector<fs::path> urls;
    for (const OrphanEntry& entry : kept) {
        urls.push_back(entry.url);
    }
    auto sizes = measured(scanner, urls, std::move(token)); // stopped: no sizes, so no candidates
    std::vector<CleanupCandidate> result;
    for (const OrphanEntry& entry : kept) {
        auto size = sizes.find(entry.url);
        // Unlike in candidates(), an item that is empty or was not measured is not offered.
        if (size == sizes.end() || size->second <= 0) {
            continue;
        }
        // The last argument leaves every leftover unselected, because the link to a removed
        // program rests on its name alone.
        CleanupCandidate& candidate =
            result.emplace_back(entry.url, size->second, CleanupKind::appLeftovers, RebuildCost::irreversible,
                                std::nullopt, entry.name, false);
        candidate.stamp = Wrenbase::FileStamp::read(entry.url);
        candidate.setMovedBy(desktop.movedBy(entry.url));
    }
    return result;
}

// MARK: the desktop's programs

std::vector<std::unique_ptr<ProgramSource>>
Uninstaller::sources(bool withBundles, const std::optional<std::vector<Flatpak>>* listing) const {
    // One lazy reader is shared by the sources built here, and a later call starts with a new one,
    // so changes on disk are seen then.
    DesktopEntries entries = lazyDesktopEntries(desktop);
    Sources all;
    if (withBundles) {
        all.push_back(std::make_unique<BundleSource>(*this));
    }
    all.push_back(std::make_unique<AppImageSource>(*this, entries));
    // A null pointer means that no listing was handed over. That differs from a pointer to an
    // absent listing, which is passed on as it is.
    all.push_back(listing != nullptr ? std::make_unique<FlatpakSource>(*this, entries, *listing)
                                     : std::make_unique<FlatpakSource>(*this, entries));
    all.push_back(std::make_unique<DesktopEntrySource>(*this, entries));
    return all;
}

fs::path Uninstaller::Desktop::userFlatpak() const {
    // The first data folder is taken as the user's own. Without any, the path is empty, and
    // callers must expect that.
    return dataFolders.empty() ? fs::path() : dataFolders.front() / "flatpak";
}

std::string Uninstaller::Desktop::movedBy(const fs::path& url) const {
    // Only the first data folder can have been moved by the variable, so paths elsewhere get an
    // empty answer.
    if (dataMovedBy.empty() || dataFolders.empty() ||
        !PathUtils::isInside(PathUtils::canonicalComponents(url),
                             PathUtils::canonicalComponents(dataFolders.front()), true)) {
        return {};
    }
    return dataMovedBy;
}

std::optional<std::vector<Uninstaller::Flatpak>> Uninstaller::flatpaks() const {
    return FlatpakSource(*this, lazyDesktopEntries(desktop)).listing();
}

std::vector<InstalledApp>
Uninstaller::desktopPrograms(const std::optional<std::vector<Flatpak>>& flatpaks) const {
    // Passes on the listing the caller already has and leaves the bundles out.
    return allPrograms(sources(false, &flatpaks));
}

std::optional<std::set<std::string>> Uninstaller::installedProgramIDs() const {
    std::set<std::string> ids;
    for (const auto& source : sources(false)) {
        auto found = source->installedIDs();
        if (!found) {
            // One source that cannot tell makes the whole answer absent, since an incomplete set
            // would pass for a complete one.
            return std::nullopt;
        }
        ids.merge(*found);
    }
    return ids;
}

std::set<std::string> Uninstaller::pathExecutables() const {
    std::set<std::string> names;
    for (const fs::path& folder : desktop.pathFolders) {
        for (std::string& name : ProgramFiles::childNames(folder)) {
            // A command present in several folders appears once in the set.
            names.insert(std::move(name));
        }
    }
    return names;
}

bool Uninstaller::removesForGood(const fs::path& url) const {
    // Asks the same question as removeForGood() does, without removing anything.
    const Sources all = sources(true);
    return std::any_of(all.begin(), all.end(),
                       [&](const auto& source) { return source->removesForGood(url); });
}

bool Uninstaller::removeForGood(const fs::path& url) const {
    for (const auto& source : sources(true)) {
        // The first source that claims the path decides, and its result is final even when it
        // fails. False therefore means either a failed removal or a path that no source claims.
        if (source->removesForGood(url)) {
            return source->removeForGood(url);
        }
    }
    return false;
}

std::optional<std::string> Uninstaller::userFlatpakID(const fs::path& url) const {
    return FlatpakSource(*this, lazyDesktopEntries(desktop)).userFlatpakID(url);
}

bool Uninstaller::uninstallFlatpak(const std::string& id) const {
    // Hands the identifier to a Flatpak source made just for this call.
    return FlatpakSource(*this, lazyDesktopEntries(desktop)).uninstall(id);
}

} // namespace WrenbaseDirect
