/*
 * Decides which cleanup candidates may be removed and gives a reason for each one refused. The
 * constructor turns folders, rules and tables into folded component lists, so that most later
 * tests compare list prefixes. A partition takes one snapshot of running programs and open files
 * and runs check on each candidate. That check begins with pathRefusal, which needs no snapshot
 * and covers roots, shared temporary folders, protections and kept paths; only then does it look
 * at the stamp, running programs and open files. A fact that could not be read refuses the
 * candidates that depend on it.
 */
#include "Wrenbase/Removal/SafetyGuard.h"

#include "Platform/DesktopEntry.h"
#include "Platform/Trash.h"
#include "Platform/URLPaths.h"
#include "Platform/UserFolders.h"
#include "Wrenbase/HashCombine.h"
#include "Wrenbase/Removal/CheckedProcessNamesProviding.h"
#include "Wrenbase/Removal/SystemProcessNames.h"
#include "Wrenbase/Rules/AppSupportCaches.h"
#include "Wrenbase/Rules/CleanupRules.h"
#include "Wrenbase/Scan/FileStamp.h"
#include "Wrenbase/Scan/PathUtils.h"
#include "Wrenbase/Scan/RealHome.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace Wrenbase {

namespace {

using Components = SafetyGuard::Components;

// B lies in A: A is not empty and B starts with all of A (B equal to A included).
bool liesIn(const Components& b, const Components& a) {
    return !a.empty() && a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool liesStrictlyIn(const Components& b, const Components& a) {
    return liesIn(b, a) && b.size() > a.size();
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

template <typename Table> bool contains(const Table& table, std::string_view text) {
    return std::find(table.begin(), table.end(), text) != table.end();
}

// The text after `prefix` when `text` is that folder or lies in it.
std::optional<std::string> below(const std::string& text, std::string_view prefix) {
    if (text == prefix) {
        return std::string();
    }
    // The added slash keeps "~/.cachex" from counting as below "~/.cache". The text returned keeps
    // its leading slash, so callers append it to a folder as it is.
    if (startsWith(text, std::string(prefix) + "/")) {
        return text.substr(prefix.size());
    }
    return std::nullopt;
}

// "~" is the home folder, "~/x" lies in it; any other text stays. The user's Trash, named in the tables by
// its macOS place, is the freedesktop Trash of the home here, and the desktop's base folders are where the
// user's variables put them as well as at their default places: a variable adds a place to protect and never
// takes one away. The default place comes first.
std::vector<std::string> homeExpansions(const std::string& text, const fs::path& home) {
    // Puts the standard place first, which homeExpanded relies on, and adds the named one only
    // when the two differ once standardized, so one place is not listed twice.
    auto both = [](const fs::path& named, const fs::path& standard, const std::string& rest) {
        std::vector<std::string> texts = {standard.native() + rest};
        if (Platform::standardizedPath(standard) != Platform::standardizedPath(named)) {
            texts.push_back(named.native() + rest);
        }
        return texts;
    };
    if (auto rest = below(text, "~/.Trash")) {
        return both(Platform::trashFolder(home), Platform::defaultDataFolder(home) / "Trash" / "files",
                    *rest);
    }
    const std::tuple<std::string_view, fs::path (*)(const fs::path&), fs::path (*)(const fs::path&)>
        baseFolders[] = {
            {"~/.cache", Platform::cacheFolder, Platform::defaultCacheFolder},
            {"~/.config", Platform::configFolder, Platform::defaultConfigFolder},
            {"~/.local/share", Platform::dataFolder, Platform::defaultDataFolder},
            {"~/.local/state", Platform::stateFolder, Platform::defaultStateFolder},
        };
    // "~/.cache/foo" becomes "/foo" below the default cache folder and, when the folder in use is
    // another one, "/foo" below that as well.
    for (const auto& [prefix, folder, standard] : baseFolders) {
        if (auto rest = below(text, prefix)) {
            return both(folder(home), standard(home), *rest);
        }
    }
    // The folder that holds the default data and state folders stands for moved ones too.
    if (text == "~/.local" || text == "~/.local/") {
        std::vector<std::string> texts = {home.native() + "/.local"};
        for (const fs::path& moved :
             {Platform::dataFolderInUse(home).path, Platform::stateFolderInUse(home).path}) {
            // A moved folder still inside ~/.local is covered by the first text already. A longer
            // text such as "~/.local/bin" does not come this way; it is expanded by the "~/" case
            // below.
            if (!below(moved.native(), home.native() + "/.local")) {
                texts.push_back(moved.native());
            }
        }
        return texts;
    }
    if (text == "~") {
        return {home.native()};
    }
    if (startsWith(text, "~/")) {
        return {home.native() + text.substr(1)};
    }
    return {text};
}

// The default place a text names.
std::string homeExpanded(const std::string& text, const fs::path& home) {
    // Every branch of homeExpansions returns at least one text, which front() needs.
    return homeExpansions(text, home).front();
}

// Whether a table's text names a base folder of the user or a folder above one.
bool namesBaseFolder(std::string_view text) {
    // Compares the text before expansion: "~/.config/" counts, "~/.config/foo" does not. The
    // answer is stored with a deny entry and read by isDenied when it lets a state log past a base
    // folder's rule.
    for (std::string_view folder :
         {"~", "~/.local", "~/.cache", "~/.config", "~/.local/share", "~/.local/state"}) {
        if (text == folder || text == std::string(folder) + "/") {
            return true;
        }
    }
    return false;
}

// Whether the folded name is named after `base`: equal, `base` and an extension, or an AppImage of it
// ("Editor-1.2-x86_64.AppImage" is Editor's).
bool namedAfter(const std::string& name, const std::string& base) {
    if (name == base || startsWith(name, base + ".")) {
        return true;
    }
    // 9 is the length of ".appimage", so at least one character stands between base and ending,
    // and the first must be a separator. With the base "editor", "editor-1.2.appimage" matches and
    // "editorial.appimage" does not.
    return endsWith(name, ".appimage") && name.size() > base.size() + 9 && startsWith(name, base) &&
           std::string_view("-_ ").find(name[base.size()]) != std::string_view::npos;
}

// A final component ending in "*" names no item: only its folder is resolved, the stem is kept folded.
Components canonicalPattern(const std::string& expanded) {
    fs::path path(expanded);
    std::string last = Platform::standardizedPath(path).filename().native();
    if (endsWith(last, "*")) {
        Components components =
            PathUtils::canonicalComponents(Platform::standardizedPath(path).parent_path());
        // "~/Library/Foo*" ends as the folder's components followed by "foo*"; isDenied drops the
        // star and compares the stem as a prefix at that level.
        components.push_back(PathUtils::foldedName(last));
        return components;
    }
    return PathUtils::canonicalComponents(path);
}

// The canonical components of every place a text names.
std::vector<Components> canonicalPlaces(std::string_view text, const fs::path& home) {
    std::vector<Components> places;
    for (const std::string& expanded : homeExpansions(std::string(text), home)) {
        places.push_back(PathUtils::canonicalComponents(expanded));
    }
    return places;
}

std::size_t characterCount(std::string_view text) {
    // Counts the bytes that do not continue a UTF-8 character, so "größe" has 5 characters in 7
    // bytes. The minimum word lengths in check and isOwnedProgramItem are thus the same for any
    // script.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// What the process table shows of a name longer than it keeps: its first bytes, a character cut in two
// showing as one replacement character.
std::string processNamePrefix(std::string_view word) {
    std::size_t limit = SystemProcessNames::nameLengthLimit;
    if (word.size() <= limit) {
        return std::string(word);
    }
    // word[limit] is the first byte left off. While it continues a character, cut moves back to
    // that character's lead byte, so the whole partial character leaves the prefix. Were the limit
    // 15, a two-byte character at offsets 14 and 15 would leave 14 bytes and one U+FFFD.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    std::string prefix(word.substr(0, cut));
    if (cut < limit) {
        prefix += "\xEF\xBF\xBD";
    }
    return prefix;
}

// The folders whose canonical components are `components`. The components are folded; the file system may
// tell letter case apart, so each level is matched against the folded names of the entries there.
std::vector<fs::path> foldersNamed(const Components& components) {
    // A usable list starts with "/"; one that is empty or starts otherwise leads to no folder.
    if (components.empty() || components.front() != "/") {
        return {};
    }
    // Holds every match at the current level, because two entries such as "Editor" and "EDITOR"
    // fold to the same component and both have to be followed down.
    std::vector<fs::path> current = {fs::path("/")};
    for (std::size_t i = 1; i < components.size() && !current.empty(); ++i) {
        std::vector<fs::path> next;
        for (const fs::path& folder : current) {
            std::error_code ec;
            // An entry spelled just like the folded component is found without listing the folder.
            if (PathUtils::entryExists(folder / components[i])) {
                next.push_back(folder / components[i]);
                continue;
            }
            // Errors go to ec instead of being thrown: a folder that cannot be listed ends the
            // loop and adds nothing more.
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                if (PathUtils::foldedName(it->path().filename().native()) == components[i]) {
                    next.push_back(it->path());
                }
            }
        }
        current = std::move(next);
    }
    return current;
}

// Builds the set in which check looks up open files. It holds each open path and every folder
// above it, so a single lookup tells both whether a file is open and whether a folder has an open
// file somewhere inside.
std::unordered_set<Components, SafetyGuard::ComponentsHash> openPathSet(const std::set<std::string>& paths) {
    std::unordered_set<Components, SafetyGuard::ComponentsHash> open;
    std::unordered_map<std::string, Components> parents;
    for (const std::string& text : paths) {
        if (text.empty() || text.front() != '/') {
            continue; // pipes, sockets and other non-file names
        }
        fs::path path = Platform::standardizedPath(text);
        if (path == path.root_path()) {
            continue;
        }
        std::string parent = path.parent_path().native();
        // Open files often share a folder, so each parent is resolved once and its components are
        // reused.
        auto found = parents.find(parent);
        if (found == parents.end()) {
            found = parents.emplace(parent, PathUtils::canonicalComponents(parent)).first;
        }
        Components list = found->second;
        list.push_back(PathUtils::foldedName(path.filename().native()));
        // Adds the path, then its parent, up to "/". A list that is already in the set was added
        // together with everything above it, so the climb can stop there.
        while (open.insert(list).second && list.size() > 1) {
            list.pop_back();
        }
    }
    return open;
}

} // namespace

// Starts from the number of components and mixes them in one by one, so two equal lists hash
// alike, as the unordered set requires.
std::size_t SafetyGuard::ComponentsHash::operator()(const Components& components) const noexcept {
    std::size_t seed = components.size();
    for (const auto& component : components) {
        hashValue(seed, component);
    }
    return seed;
}

// The order of the steps matters: the temporary folder near the end is tested with isDenied, which
// reads deny, allow, containers, photoLibraries and stateFolders. Those must be filled before it,
// or the folder would be judged without them.
SafetyGuard::SafetyGuard(fs::path home, const std::vector<std::string>& keepPaths,
                         const std::vector<Protection>& rules,
                         std::shared_ptr<const RunningAppsProviding> runningApps,
                         std::shared_ptr<const ProcessNamesProviding> processes,
                         std::shared_ptr<const OpenFilesProviding> openFiles)
    : home(std::move(home)), runningApps(std::move(runningApps)), processes(std::move(processes)),
      openFiles(std::move(openFiles)) {
    // The parameter of the same name was moved from in the initializer list; from here on only the
    // member holds the folder.
    const fs::path& homeFolder = this->home;
    for (const std::string& text : keepPaths) {
        for (Components& components : canonicalPlaces(text, homeFolder)) {
            if (!components.empty()) {
                keep.push_back(std::move(components));
            }
        }
    }
    for (const Protection& rule : rules) {
        for (const std::string& pattern : rule.paths) {
            for (const std::string& expanded : homeExpansions(pattern, homeFolder)) {
                // namesBaseFolder is given the pattern as written, since the expanded path of a
                // moved base folder no longer shows that it was one.
                deny.push_back({canonicalPattern(expanded), rule.allowsOwnedFiles, rule.allowedKinds,
                                rule.allowsOwnedPrograms, namesBaseFolder(pattern)});
            }
        }
    }
    // An exemption from the protections stays at its default place: a moved folder never lifts one.
    for (std::string_view text : allowPaths) {
        allow.push_back(PathUtils::canonicalComponents(homeExpanded(std::string(text), homeFolder)));
    }

    rootFolders.push_back(Platform::standardizedPath(homeFolder));
    rootFolders.push_back("/private/tmp");
    // Linux: the shared temporary folders, where only the user's own items may go (sharedItemRefusal).
    for (std::string_view folder : Platform::sharedTemporaryFolders) {
        rootFolders.emplace_back(folder);
        sharedRoots.push_back(PathUtils::canonicalComponents(fs::path(folder)));
    }
    rootFolders.push_back("/Applications");
    for (const fs::path& folder : rootFolders) {
        roots.push_back(PathUtils::canonicalComponents(folder));
    }
    // The two names are appended in lower case because the components they are compared with are
    // folded.
    containers = PathUtils::canonicalComponents(homeFolder);
    containers.push_back("library");
    containers.push_back("containers");

    std::vector<fs::path> homes = {homeFolder};
    fs::path realHome = RealHome::url();
    // When the home given is not the user's real one, the photo library of the real home is looked
    // for too.
    if (Platform::standardizedPath(realHome) != Platform::standardizedPath(homeFolder)) {
        homes.push_back(realHome);
    }
    for (const fs::path& folder : homes) {
        fs::path library = folder / "Pictures" / "Photos Library.photoslibrary";
        std::error_code ec;
        // Recorded so that isDenied can refuse the folders above the library, whose own paths do
        // not show that they hold one. A path inside a library is recognised there by its
        // ".photoslibrary" component.
        if (fs::exists(library, ec)) {
            photoLibraries.push_back(PathUtils::canonicalComponents(library));
        }
    }

    for (const ToolFolderRow& row : toolFolderRows) {
        std::vector<std::string> tools;
        for (std::string_view tool : row.tools) {
            // An empty name left in the list would make check ask for the process names although
            // no tool is meant.
            if (!tool.empty()) {
                tools.emplace_back(tool);
            }
        }
        for (Components& place : canonicalPlaces(row.folder, homeFolder)) {
            toolFolders.push_back({std::move(place), tools});
        }
    }
    // In each of the daemon folders, check takes the first name below the folder as the name of a
    // program and compares it with the running processes.
    daemonFolders.push_back(PathUtils::canonicalComponents(homeExpanded("~/Library/Caches", homeFolder)));
    daemonFolders.push_back(PathUtils::canonicalComponents(homeExpanded("~/Library/Logs", homeFolder)));
    // Linux: the user cache folders, and the state folders whose program folders hold their logs.
    for (Components& folder : canonicalPlaces("~/.cache", homeFolder)) {
        daemonFolders.push_back(std::move(folder));
    }
    // Kept as a list of their own as well, because isDenied makes an exception for the logs in
    // them.
    stateFolders = canonicalPlaces("~/.local/state", homeFolder);
    daemonFolders.insert(daemonFolders.end(), stateFolders.begin(), stateFolders.end());
    for (std::string_view text : programFolderPaths) {
        for (Components& folder : canonicalPlaces(text, homeFolder)) {
            programFolders.push_back(std::move(folder));
        }
    }
    // The folders in which isOwnedProgramItem opens a .desktop entry to see which program it
    // starts.
    for (std::string_view text : {"~/.local/share/applications", "~/.config/autostart"}) {
        for (Components& folder : canonicalPlaces(text, homeFolder)) {
            entryFolders.push_back(std::move(folder));
        }
    }
    // The user's temporary folder as the system reports it, the same reader the temporary-files search asks;
    // never a folder the protections refuse or one above the home. One that is not the user's private folder
    // keeps the shared folders' rules.
    if (std::optional<fs::path> folder = Platform::temporaryFolder()) {
        std::vector<fs::path> named = {*folder};
        // macOS names the user's temporary folder "T" and keeps a cache folder "C" beside it, so
        // both are considered.
        if (folder->filename() == "T") {
            named.push_back(folder->parent_path() / "C");
        }
        const Components homeComponents = PathUtils::canonicalComponents(homeFolder);
        for (const fs::path& each : named) {
            Components components = PathUtils::canonicalComponents(each);
            if (components.empty() || liesIn(homeComponents, components) ||
                isDenied(components, std::nullopt, CleanupKind::tempFiles, std::nullopt)) {
                continue;
            }
            // sharedItemRefusal looks for its root in sharedRoots by equality, so both lists must
            // get the same components. The copy has to be made here, before they are moved into
            // roots.
            if (!Platform::isPrivateFolder(Platform::resolvingSymlinksInPath(each))) {
                sharedRoots.push_back(components);
            }
            rootFolders.push_back(each);
            roots.push_back(std::move(components));
        }
    }
    // Puts the folders with the fewest components first and leaves equals in the order they were
    // added. Only rootFolders is sorted, so from here on its indexes do not correspond to those of
    // roots.
    std::stable_sort(rootFolders.begin(), rootFolders.end(), [](const fs::path& a, const fs::path& b) {
        return std::distance(a.begin(), a.end()) < std::distance(b.begin(), b.end());
    });
}

// Gathers the facts that change from moment to moment. An absent field means the reading failed,
// and check then refuses what needs it; a provider that was not given counts as nothing running or
// nothing open.
SafetyGuard::Snapshot SafetyGuard::snapshot() const {
    Snapshot snapshot;
    if (runningApps) {
        for (const std::string& identifier : runningApps->runningBundleIDs()) {
            snapshot.running.insert(PathUtils::foldedName(identifier));
        }
    }
    // The cast of a null pointer is null, so a missing provider and a plain one both take the
    // other branch, where names is always set. Only a checked provider can leave it absent.
    if (auto checked = dynamic_cast<const CheckedProcessNamesProviding*>(processes.get())) {
        snapshot.names = checked->checkedProcessNames();
    } else {
        snapshot.names = processes ? processes->processNames() : std::set<std::string>{};
    }
    // Both spellings are needed: the daemon folder test compares folded words, the build and tool
    // tests compare the names as reported.
    if (snapshot.names) {
        snapshot.folded.emplace();
        for (const std::string& name : *snapshot.names) {
            snapshot.folded->insert(PathUtils::foldedName(name));
        }
    }
    if (!openFiles) {
        snapshot.open.emplace();
    } else if (std::optional<std::set<std::string>> paths = openFiles->openFiles()) {
        snapshot.open = openPathSet(*paths);
    }
    return snapshot;
}

// Judges every candidate by the same snapshot and keeps their order in both lists. The facts are
// as old as the call, so an answer says nothing about a program started afterwards.
SafetyGuard::Partition SafetyGuard::partition(const std::vector<CleanupCandidate>& candidates) const {
    Snapshot facts = snapshot();
    Partition result;
    for (const CleanupCandidate& candidate : candidates) {
        if (std::optional<SkipReason> reason = check(candidate, facts)) {
            result.skipped.push_back({candidate, *reason});
        } else {
            result.allowed.push_back(candidate);
        }
    }
    return result;
}

// Judges the paths alone, without a snapshot: stamps, running programs and open files play no
// part. The component lists are of no use here and are dropped.
std::optional<SkipReason> SafetyGuard::standingRefusal(const CleanupCandidate& candidate) const {
    std::vector<Components> paths;
    return pathRefusal(candidate, paths);
}

// Fills paths with the item first and its companions after it in their order, which check relies
// on. One refused path refuses the whole candidate.
std::optional<SkipReason> SafetyGuard::pathRefusal(const CleanupCandidate& candidate,
                                                   std::vector<Components>& paths) const {
    paths.clear();
    paths.push_back(PathUtils::canonicalComponents(candidate.url));
    for (const fs::path& companion : candidate.companions) {
        paths.push_back(PathUtils::canonicalComponents(companion));
    }
    for (std::size_t index = 0; index < paths.size(); ++index) {
        const Components& path = paths[index];
        // A root, or a folder holding one, is never an item: removing it would take a whole root with it.
        if (std::none_of(roots.begin(), roots.end(),
                         [&](const Components& root) { return liesStrictlyIn(path, root); }) ||
            std::any_of(roots.begin(), roots.end(),
                        [&](const Components& root) { return liesIn(root, path); })) {
            return SkipReason::outsideRoots();
        }
        // Index 0 is the item and index n is companion n - 1. The path as written goes along with
        // its components because the owner is read from the disk, where the folded spelling may
        // not exist.
        if (auto refusal =
                sharedItemRefusal(path, index == 0 ? candidate.url : candidate.companions[index - 1])) {
            return refusal;
        }
        if (isDenied(path, candidate.ownerBundleID, candidate.kind, candidate.ownerName)) {
            return SkipReason::denylisted();
        }
        for (const Components& kept : keep) {
            // Tested both ways: "~/a/b" is refused when "~/a" is kept, because it lies in it, and
            // when "~/a/b/c" is kept, because that would go with it.
            if (liesIn(path, kept) || (!path.empty() && liesIn(kept, path))) {
                return SkipReason::kept();
            }
        }
    }
    return std::nullopt;
}

// Returns the first reason found, or nothing when the candidate may go. pathRefusal has to run
// first, as it also fills the lists that the later tests read.
std::optional<SkipReason> SafetyGuard::check(const CleanupCandidate& candidate, const Snapshot& facts) const {
    std::vector<Components> paths;
    if (auto refusal = pathRefusal(candidate, paths)) {
        return refusal;
    }
    // The tests for running programs look at the item alone; those for paths and open files cover
    // the companions too.
    const Components& item = paths.front();

    if (candidate.stamp) {
        // An item whose stamp can no longer be read counts as changed. A candidate without a stamp
        // skips this test.
        std::optional<FileStamp> fresh = FileStamp::read(candidate.url);
        if (!fresh || *fresh != *candidate.stamp) {
            return SkipReason::changed();
        }
    }

    if (candidate.ownerBundleID) {
        std::string owner = PathUtils::foldedName(*candidate.ownerBundleID);
        for (const std::string& running : facts.running) {
            if (PathUtils::matchesDottedPrefix(running, owner)) {
                return SkipReason::ownerRunning(running);
            }
        }
    } else if (item.size() >= 4) {
        // An application's own folder inside a container, Application Support, Caches, Logs or saved state.
        for (const std::string& running : facts.running) {
            // The identifier must be a whole component directly below one of the parent names:
            // ".../caches/com.example.editor/x" is refused while com.example.editor runs. The test
            // against begin() protects the step back to the parent.
            auto found = std::find(item.begin(), item.end(), running);
            if (found != item.end() && found != item.begin() && contains(containerParents, *(found - 1))) {
                return SkipReason::ownerRunning(running);
            }
        }
    }

    for (const Components& folder : daemonFolders) {
        if (!liesStrictlyIn(item, folder)) {
            continue;
        }
        // Without process names nobody can tell whether the folder's program runs, so the item is
        // refused rather than let through.
        if (!facts.folded) {
            return SkipReason::safetyUnavailable();
        }
        // Exists because the item lies strictly in the folder. For an item deeper down it is still
        // the first level that names the program.
        const std::string& name = item[folder.size()];
        // The whole name is tried, and its last dotted part too: "com.example.editor" gives that
        // and "editor". Empty parts are passed over, so "editor." gives "editor" as its second
        // word.
        std::vector<std::string> words = {name};
        std::string lastPart;
        for (std::size_t start = 0; start <= name.size();) {
            std::size_t dot = name.find('.', start);
            std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            if (!part.empty()) {
                lastPart = part;
            }
            if (dot == std::string::npos) {
                break;
            }
            start = dot + 1;
        }
        // A name without dots is its own last part and is not added twice.
        if (!lastPart.empty() && lastPart.size() < name.size()) {
            words.push_back(lastPart);
        }
        for (const std::string& word : words) {
            // Words this short or this common would match processes that have nothing to do with
            // the folder.
            if (characterCount(word) < 4 || contains(genericWords, word)) {
                continue;
            }
            if (facts.folded->contains(word)) {
                return SkipReason::ownerRunning(word);
            }
            // A long name can stand in the process table only in its cut form, so that form is
            // looked up as well.
            std::string prefix = processNamePrefix(word);
            if (facts.folded->contains(prefix)) {
                return SkipReason::ownerRunning(prefix);
            }
        }
        // The first daemon folder that holds the item settles the name; the rest are not asked.
        break;
    }

    if (std::any_of(item.begin(), item.end(),
                    [](const std::string& component) { return contains(buildCacheNames, component); })) {
        if (!facts.names) {
            return SkipReason::safetyUnavailable();
        }
        // Whichever of the build tools runs, the reason given names Xcode. The names are compared
        // exactly, not folded.
        if (std::any_of(buildTools.begin(), buildTools.end(),
                        [&](std::string_view tool) { return facts.names->contains(std::string(tool)); })) {
            return SkipReason::ownerRunning("Xcode");
        }
    }

    // Collects tools in two ways: by a model store's folder name anywhere in the path, and by the
    // item being a tool folder or lying in one. Several rows can apply, and one running tool is
    // enough to refuse.
    std::vector<std::string> tools;
    for (const ModelStoreRow& row : modelStores) {
        if (std::find(item.begin(), item.end(), row.folderName) != item.end()) {
            tools.insert(tools.end(), row.tools.begin(), row.tools.end());
        }
    }
    for (const ToolFolder& folder : toolFolders) {
        if (liesIn(item, folder.path)) {
            tools.insert(tools.end(), folder.tools.begin(), folder.tools.end());
        }
    }
    // Items that no tool claims do not need the process names, so a failed reading does not hold
    // them back here.
    if (!tools.empty()) {
        if (!facts.names) {
            return SkipReason::safetyUnavailable();
        }
        for (const std::string& tool : tools) {
            if (facts.names->contains(tool)) {
                return SkipReason::ownerRunning(tool);
            }
        }
    }

    // Unlike the process names, this fact is needed for every candidate that gets this far.
    if (!facts.open) {
        return SkipReason::safetyUnavailable();
    }
    for (const Components& path : paths) {
        // The set also holds the folders above each open file, so a folder is refused while
        // something inside it is open.
        if (facts.open->contains(path)) {
            return SkipReason::fileOpen();
        }
    }
    return std::nullopt;
}

// Applies only when the innermost root around the path is a shared temporary folder; otherwise it
// has no objection. There it asks who owns the entry directly below the shared folder, even for a
// path deeper down.
std::optional<SkipReason> SafetyGuard::sharedItemRefusal(const Components& path, const fs::path& url) const {
    const Components* innermost = nullptr;
    for (const Components& root : roots) {
        // The longest root decides, so a private temporary folder that is a root inside a shared
        // one does not fall under the shared rules.
        if (liesStrictlyIn(path, root) && (innermost == nullptr || root.size() > innermost->size())) {
            innermost = &root;
        }
    }
    if (innermost == nullptr ||
        std::find(sharedRoots.begin(), sharedRoots.end(), *innermost) == sharedRoots.end()) {
        return std::nullopt;
    }
    if (isSharedTemporaryName(path[innermost->size()])) {
        return SkipReason::outsideRoots();
    }
    // The item of the shared folder that holds the path, as written; a spelling that does not reach it
    // through that folder (a link on the way) is not trusted.
    fs::path item;
    std::size_t depth = 0;
    // Rebuilds the written path down to one level below the root. The root "/tmp" has two
    // components, so "/tmp/a/b" stops at depth 3 with "/tmp/a".
    for (const fs::path& part : Platform::standardizedPath(url)) {
        item /= part;
        if (++depth == innermost->size() + 1) {
            break;
        }
    }
    // Refuses a path that is too short, or whose rebuilt start resolves to something other than
    // the start of the canonical path.
    if (depth != innermost->size() + 1 ||
        PathUtils::canonicalComponents(item) !=
            Components(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth))) {
        return SkipReason::outsideRoots();
    }
    struct stat info {};
    // lstat reads a symbolic link itself, so the owner compared below is the link's and not its
    // target's. An entry that cannot be examined is refused.
    if (::lstat(item.c_str(), &info) != 0) {
        return SkipReason::outsideRoots();
    }
    if (info.st_uid != ::getuid()) {
        return SkipReason::otherUser();
    }
    return std::nullopt;
}

// Names that are refused in a shared folder even when the user owns the item: hidden ones, those
// ending in ".sock" and those starting with one of the session prefixes.
bool SafetyGuard::isSharedTemporaryName(std::string_view name) {
    return startsWith(name, ".") || endsWith(name, ".sock") ||
           std::any_of(sharedTemporarySessionPrefixes.begin(), sharedTemporarySessionPrefixes.end(),
                       [name](std::string_view prefix) { return startsWith(name, prefix); });
}

// The order of the tests is part of the rules. Model caches and security prefixes come before the
// allow list, so no exemption lifts them; the allow list comes before everything else. Git folders
// and Chromium caches are settled ahead of the deny entries, where a match refuses unless one of
// its exceptions applies.
bool SafetyGuard::isDenied(const Components& path, const std::optional<std::string>& owner, CleanupKind kind,
                           const std::optional<std::string>& ownerName) const {
    if (isModelBundleCache(path)) {
        return true;
    }
    for (const std::string& component : path) {
        if (std::any_of(securityPrefixes.begin(), securityPrefixes.end(),
                        [&](std::string_view prefix) { return startsWith(component, prefix); })) {
            return true;
        }
    }
    if (std::any_of(allow.begin(), allow.end(),
                    [&](const Components& entry) { return liesIn(path, entry); })) {
        return false;
    }
    // Covers what lies in a container whose name starts with "com.apple.", and that container
    // itself.
    if (liesStrictlyIn(path, containers) && startsWith(path[containers.size()], "com.apple.")) {
        return true;
    }
    if (std::any_of(path.begin(), path.end(),
                    [](const std::string& component) { return endsWith(component, ".photoslibrary"); })) {
        return true;
    }
    if (!path.empty()) {
        // Reversed on purpose: this catches the folders above a library, and the library itself.
        if (std::any_of(photoLibraries.begin(), photoLibraries.end(),
                        [&](const Components& library) { return liesIn(library, path); })) {
            return true;
        }
        // Refuses the containers folder and every folder above it.
        if (liesIn(containers, path)) {
            return true;
        }
        // Removing the path would take a protected folder with it.
        for (const DenyEntry& entry : deny) {
            // With "~/.config/foo" protected, "~/.config" is refused here. An entry that itself
            // lies in an allowed place does not count, as it could be removed on its own.
            if (liesStrictlyIn(entry.path, path) &&
                std::none_of(allow.begin(), allow.end(),
                             [&](const Components& allowed) { return liesIn(entry.path, allowed); })) {
                return true;
            }
        }
    }
    auto git = std::find(path.begin(), path.end(), ".git");
    if (git != path.end()) {
        // For ".../.git/worktrees/feature" the path has exactly at + 3 components and passes;
        // ".git" itself, "worktrees" and anything deeper are refused. The size is compared first,
        // so path[at + 1] exists when it is read.
        std::size_t at = static_cast<std::size_t>(git - path.begin());
        // Only one linked worktree's administrative folder may go.
        return !(path.size() == at + 3 && path[at + 1] == "worktrees");
    }
    if (AppSupportCaches::isChromiumCacheFolder(path)) {
        return false;
    }
    // A program's log folder or log file in a user state folder, which the settings folders' rule covers;
    // every other protection still holds for it, also one that names the state folder itself (a mail
    // profile a variable named as the state folder stays protected).
    const Components* stateLog = nullptr;
    for (const Components& folder : stateFolders) {
        // Exactly two levels below the state folder: "foo/foo.log" qualifies, "foo.log" directly
        // in it does not. A file called just ".log" has no name before the ending and is left out.
        if (liesStrictlyIn(path, folder) && path.size() == folder.size() + 2 &&
            (contains(CleanupRules::stateLogFolderNames, path.back()) ||
             (path.back().size() > 4 && endsWith(path.back(), ".log")))) {
            stateLog = &folder;
            break;
        }
    }
    for (const DenyEntry& entry : deny) {
        const Components& pattern = entry.path;
        if (pattern.empty()) {
            continue;
        }
        bool matches;
        const std::string& last = pattern.back();
        if (endsWith(last, "*")) {
            std::size_t folder = pattern.size() - 1;
            // The pattern ".../foo*" matches "foobar" at that level and everything inside it. The
            // size test comes first, as path[folder] would otherwise read past the end.
            matches = path.size() >= pattern.size() &&
                      std::equal(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(folder),
                                 path.begin()) &&
                      startsWith(path[folder], std::string_view(last).substr(0, last.size() - 1));
        } else {
            matches = liesIn(path, pattern);
        }
        if (!matches) {
            continue;
        }
        // Skips only a rule that names a base folder and whose pattern is the state folder or lies
        // above it.
        if (stateLog != nullptr && entry.baseFolderRule && pattern.size() <= stateLog->size() &&
            liesIn(*stateLog, pattern)) {
            continue;
        }
        // For an allowed kind, the item must lie at least two levels below the pattern:
        // "pattern/app/cache" passes this entry, "pattern/app" does not.
        if (entry.kinds.contains(kind) && path.size() >= pattern.size() + 2) {
            continue;
        }
        if (owner && entry.allowsOwned) {
            std::string folded = PathUtils::foldedName(*owner);
            // An owned file must lie directly in the protected folder. An empty owner is refused,
            // since its prefix would be just "." and would match every hidden name.
            if (folded.empty() || path.size() != pattern.size() + 1) {
                return true;
            }
            const std::string& name = path[pattern.size()];
            // For the owner com.example.editor, "com.example.editor.plist" passes and
            // "com.example.editor2" does not. Passing means going on to the next entry, as another
            // rule may still refuse the path.
            if (name == folded || startsWith(name, folded + ".")) {
                continue;
            }
            // Linux: an autostart entry or unit that starts the program is its own, whatever its name.
            if (kind == CleanupKind::appLeftovers && isOwnedProgramItem(path, *owner, ownerName)) {
                continue;
            }
            return true;
        }
        // Only what the uninstaller or the leftovers give to a program, never a cleaning rule's item.
        if (owner && entry.allowsOwnedPrograms && kind == CleanupKind::appLeftovers) {
            if (isOwnedProgramItem(path, *owner, ownerName)) {
                continue;
            }
            return true;
        }
        return true;
    }
    return false;
}

// Tells whether an item belongs to the program named by the identifier or by the optional name.
// The item's own name is tried first; a .desktop entry is read from the disk only when that fails.
bool SafetyGuard::isOwnedProgramItem(const Components& path, const std::string& owner,
                                     const std::optional<std::string>& ownerName) const {
    // Only direct children of a program folder qualify, and names listed as shared are refused
    // whoever the owner is.
    if (path.empty() || contains(sharedProgramFolderNames, path.back()) ||
        std::none_of(programFolders.begin(), programFolders.end(), [&](const Components& folder) {
            return path.size() == folder.size() + 1 && liesIn(path, folder);
        })) {
        return false;
    }
    // A program folder itself is never one program's item, whatever the program is called.
    if (std::any_of(programFolders.begin(), programFolders.end(),
                    [&](const Components& folder) { return liesIn(folder, path); })) {
        return false;
    }
    const std::string& name = path.back();
    std::string identifier = PathUtils::foldedName(owner);
    // Programs often name their folders by their name rather than their identifier ("inkscape"); a very
    // short name is not trusted to be that program's alone.
    std::string folded = ownerName ? PathUtils::foldedName(*ownerName) : std::string();
    // The empty identifier must be kept out, because namedAfter with an empty base would accept
    // any name that starts with a dot.
    auto ownersName = [&](const std::string& text) {
        return (!identifier.empty() && namedAfter(text, identifier)) ||
               (characterCount(folded) >= 3 && namedAfter(text, folded));
    };
    if (ownersName(name)) {
        return true;
    }
    // A menu or autostart entry named otherwise ("appimagekit_…-Editor.desktop") is the program's own when
    // its Exec= or TryExec= program is named after it.
    if (!endsWith(name, ".desktop") ||
        std::none_of(entryFolders.begin(), entryFolders.end(), [&](const Components& folder) {
            return path.size() == folder.size() + 1 && liesIn(path, folder);
        })) {
        return false;
    }
    const std::vector<fs::path> searchFolders = Platform::executableSearchFolders();
    // The path is folded, so the entry is first looked up under its real spelling; several files
    // can match. One that cannot be read as an entry is passed over.
    for (const fs::path& file : foldersNamed(path)) {
        std::optional<Platform::DesktopEntry> entry = Platform::DesktopEntry::read(file, "", {});
        if (!entry) {
            continue;
        }
        std::vector<fs::path> programs;
        if (std::optional<fs::path> program = entry->program(searchFolders)) {
            programs.push_back(*program);
        }
        if (!entry->tryExec.empty()) {
            // TryExec is put into an entry of its own as its exec, so that the same lookup finds
            // its program.
            Platform::DesktopEntry tried;
            tried.exec = entry->tryExec;
            if (std::optional<fs::path> program = tried.program(searchFolders)) {
                programs.push_back(*program);
            }
        }
        for (const fs::path& program : programs) {
            // One program named after the owner is enough. Only the file name counts, not the
            // folder it lies in.
            if (ownersName(PathUtils::foldedName(program.filename().native()))) {
                return true;
            }
        }
    }
    return false;
}

// Uses the prefixes that isDenied applies to path components. The identifier is folded first, as
// those components are.
bool SafetyGuard::isSecurityToolBundle(std::string_view bundleID) {
    std::string folded = PathUtils::foldedName(bundleID);
    return std::any_of(securityPrefixes.begin(), securityPrefixes.end(),
                       [&](std::string_view prefix) { return startsWith(folded, prefix); });
}

// True when the path is such a cache or lies in one, and also when it is a folder that directly
// holds one. The second case is not visible in the path and needs a look at the disk.
bool SafetyGuard::isModelBundleCache(const Components& components) {
    if (contains(components, modelBundleCacheName)) {
        return true;
    }
    for (const fs::path& folder : foldersNamed(components)) {
        if (PathUtils::entryExists(folder / modelBundleCacheName)) {
            return true;
        }
    }
    return false;
}

} // namespace Wrenbase
