/*
 * Finds the folders a user's files lie in, from environment variables and user-dirs.dirs, and
 * falls back to the defaults when a named folder is refused. A variable's value goes through
 * `namedFolder` to `refusal`, which compares it with the home, the user's document folders and the
 * system folders, both as written and with links resolved. `baseFolder` does this for the base
 * folders and records the variable's name in the result when the folder is a moved one. The
 * document folders come from a file in the config folder, so the config folder's own lookup has to
 * avoid asking for itself. Nothing is cached but the set of variables already reported, so a
 * changed environment shows at the next call.
 */
#include "Platform/UserFolders.h"

#include "Platform/FileRead.h"
#include "Platform/URLPaths.h"
#include "Platform/UserDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace fs = std::filesystem;

namespace {

using Components = std::vector<std::string>;

// `inner` is `outer` or lies in it.
bool liesIn(const Components& inner, const Components& outer) {
    // Whole components are compared, not characters, so /home/anna does not lie in /home/ann. An
    // empty `outer` holds nothing; without that test it would be a prefix of every path.
    return !outer.empty() && outer.size() <= inner.size() &&
           std::equal(outer.begin(), outer.end(), inner.begin());
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// count as below 0x20, so every accented name would be taken for a control character.
bool holdsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// A path as written and once its links are resolved: a check must hold for both.
std::vector<Components> spellings(const fs::path& path) {
    Components written = standardizedComponents(path);
    Components resolved = standardizedComponents(resolvingSymlinksInPath(path));
    // The result has one entry when no link changes the path and two otherwise, never none, so
    // callers may loop over it without a test for empty.
    if (resolved == written) {
        return {std::move(written)};
    }
    return {std::move(written), std::move(resolved)};
}

bool anySpellingLiesIn(const std::vector<Components>& inner, const std::vector<Components>& outer) {
    // One matching pair is enough. That suits a refusal, where any overlap must count; a test that
    // grants something has to ask about each spelling, as `userDirsValue` does.
    return std::any_of(inner.begin(), inner.end(), [&](const Components& a) {
        return std::any_of(outer.begin(), outer.end(), [&](const Components& b) { return liesIn(a, b); });
    });
}

DesktopFolders englishDesktopFolders(const fs::path& home) {
    return {home / "Desktop", home / "Documents", home / "Downloads",
            home / "Music",   home / "Pictures",  home / "Videos"};
}

std::vector<fs::path> listed(const DesktopFolders& folders) {
    return {folders.desktop, folders.documents, folders.download,
            folders.music,   folders.pictures,  folders.videos};
}

// The user's folders no named base or temporary folder may be, lie in or hold: the English ones and those
// `userDirs` names.
std::vector<fs::path> documentFolders(const fs::path& home, const fs::path& userDirs) {
    // The English folders stay in the list even when user-dirs.dirs names others, so ~/Documents
    // remains protected after the user has pointed that entry elsewhere.
    std::vector<fs::path> folders = listed(englishDesktopFolders(home));
    if (std::optional<std::string> contents = readRegularFile(userDirs, 64 * 1024)) {
        for (fs::path& folder : listed(desktopFolders(*contents, home))) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

// Why a named folder is not used, or absent when it may be.
std::optional<std::string> refusal(std::string_view value, const fs::path& home,
                                   const std::vector<fs::path>& documents, bool mustBeOwn) {
    // `value` must not be empty, since front() has no defined result then; `namedFolder` turns
    // empty values away first.
    if (value.front() != '/') {
        return "it is not an absolute path";
    }
    if (holdsControlCharacter(value)) {
        return "it holds a control character";
    }
    const fs::path folder{std::string(value)};
    const std::vector<Components> names = spellings(folder);
    const std::vector<Components> homes = spellings(home);
    // The arguments run from home to name: the question is whether the home lies in the named
    // folder. With the home /home/ann this refuses /home/ann, /home and /, but not
    // /home/ann/.cache.
    if (anySpellingLiesIn(homes, names)) {
        return "it is the home folder or a folder above it";
    }
    for (const fs::path& document : documents) {
        const std::vector<Components> documentNames = spellings(document);
        // Both directions count: ~/Documents/cache lies in a document folder, and a folder above
        // one would take the documents in with it.
        if (anySpellingLiesIn(names, documentNames) || anySpellingLiesIn(documentNames, names)) {
            return "it is, holds or lies in one of the user's own folders";
        }
    }
    for (const Components& name : names) {
        fs::path spelled;
        for (const std::string& part : name) {
            spelled /= part;
        }
        if (isSystemFolder(spelled, home)) {
            return "it is a system folder";
        }
    }
    if (mustBeOwn) {
        // A folder still to be made is as safe as the folder it would be made in.
        fs::path existing = resolvingSymlinksInPath(folder);
        struct stat info {};
        // Climbs to the nearest ancestor that exists: for /home/ann/a/b with neither a nor b made,
        // /home/ann is judged. The loop stops at the root, and if even that cannot be read, `info`
        // stays zeroed and fails the directory test below.
        while (::stat(existing.c_str(), &info) != 0 && existing.has_relative_path()) {
            existing = existing.parent_path();
        }
        // The write bits of group and others must both be clear: mode 0755 passes, while 0775
        // leaves 0020 and is refused.
        if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
            (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            return "it is not the user's own folder, or others may write to it";
        }
    }
    return std::nullopt;
}

// Says once per variable what becomes of the folder it names.
void report(const char* variable, std::string_view value, const std::string& outcome) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    // The variable alone is the key, so refusals and moves share one message per process, and a
    // later value of the same variable goes unreported.
    if (!reported.insert(variable).second) {
        return;
    }
    // A value may be here precisely because it holds control characters, so they are replaced
    // before it reaches the terminal.
    std::string shown(value);
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return holdsControlCharacter(std::string_view(&c, 1)); },
        '?');
    std::fprintf(stderr, "spacewren: %s=\"%s\" %s\n", variable, shown.c_str(), outcome.c_str());
}

// Says once that what a moved folder holds is shown, never removed on Spacewren's own.
void reportMove(const char* variable, const fs::path& folder, std::string_view instead) {
    report(
        variable, folder.native(),
        "is searched, but is not " + std::string(instead) +
            ": nothing found there is ticked by itself or deleted at once, and it goes only to the Trash.");
}

// The folder a variable names when it passes the checks; absent when it is unset, empty or refused.
std::optional<fs::path> namedFolder(const char* variable, const fs::path& home,
                                    const std::vector<fs::path>& documents, bool mustBeOwn,
                                    const std::string& instead) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0') {
        return std::nullopt;
    }
    if (auto reason = refusal(value, home, documents, mustBeOwn)) {
        report(variable, value, "is not used: " + *reason + "; using " + instead + " instead.");
        return std::nullopt;
    }
    // The path is returned standardized but with its links unresolved, so the user's own spelling
    // is what callers see.
    return standardizedPath(value);
}

// `folder` is `place`, as written or once its links are resolved.
bool isPlace(const fs::path& folder, const fs::path& place) {
    return standardizedPath(folder) == standardizedPath(place) ||
           resolvingSymlinksInPath(folder) == resolvingSymlinksInPath(place);
}

// A moved one is reported as shown only: what every base folder holds may be offered for cleaning.
UserFolder baseFolder(const fs::path& home, const char* variable, const fs::path& defaultFolder) {
    // For any variable but XDG_CONFIG_HOME this calls `configFolder`, which comes back here once
    // with XDG_CONFIG_HOME. That call must use the default folder below, or the two would call
    // each other without end.
    const char* value = std::getenv(variable);
    // The environment belongs to the user running the process, so for another home the variable is
    // ignored and the default applies.
    if (value == nullptr || value[0] == '\0' || !isUserHome(home)) {
        return {defaultFolder, {}};
    }
    // The settings folder holds user-dirs.dirs: its own check reads the default one.
    const std::vector<fs::path> documents = documentFolders(
        home, std::string_view(variable) == "XDG_CONFIG_HOME" ? defaultConfigFolder(home) / "user-dirs.dirs"
                                                              : configFolder(home) / "user-dirs.dirs");
    std::optional<fs::path> named = namedFolder(variable, home, documents, true, defaultFolder.native());
    // A variable that merely spells out the default is treated as unset. The empty second member
    // marks a folder that was not moved.
    if (!named || isPlace(*named, defaultFolder)) {
        return {defaultFolder, {}};
    }
    reportMove(variable, *named, (fs::path("~") / defaultFolder.lexically_relative(home)).native());
    return {*named, variable};
}

} // namespace

// Either comparison suffices, so a home reached through a link is still recognised as the user's.
bool isUserHome(const fs::path& home) {
    fs::path user = userHome();
    return standardizedPath(home) == standardizedPath(user) ||
           resolvingSymlinksInPath(home) == resolvingSymlinksInPath(user);
}

UserFolder cacheFolderInUse(const fs::path& home) {
    return baseFolder(home, "XDG_CACHE_HOME", defaultCacheFolder(home));
}

UserFolder configFolderInUse(const fs::path& home) {
    return baseFolder(home, "XDG_CONFIG_HOME", defaultConfigFolder(home));
}

UserFolder stateFolderInUse(const fs::path& home) {
    return baseFolder(home, "XDG_STATE_HOME", defaultStateFolder(home));
}

UserFolder dataFolderInUse(const fs::path& home) {
    return baseFolder(home, "XDG_DATA_HOME", defaultDataFolder(home));
}

fs::path cacheFolder(const fs::path& home) {
    return cacheFolderInUse(home).path;
}

fs::path configFolder(const fs::path& home) {
    return configFolderInUse(home).path;
}

fs::path stateFolder(const fs::path& home) {
    return stateFolderInUse(home).path;
}

fs::path dataFolder(const fs::path& home) {
    return dataFolderInUse(home).path;
}

fs::path defaultCacheFolder(const fs::path& home) {
    return home / ".cache";
}

fs::path defaultConfigFolder(const fs::path& home) {
    return home / ".config";
}

fs::path defaultStateFolder(const fs::path& home) {
    return home / ".local/state";
}

fs::path defaultDataFolder(const fs::path& home) {
    return home / ".local/share";
}

namespace {

// The folder one value of user-dirs.dirs names: "$HOME/…" or an absolute path, in double quotes with
// backslash escapes; absent for anything else or for the home itself.
std::optional<fs::path> userDirsValue(std::string_view text, const fs::path& home) {
    // The length test comes first because a lone quote is both front and back of its text and
    // would otherwise pass as a quoted value.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // The bound keeps an escape from swallowing the closing quote. In "a\"b" the backslash is
        // skipped and the quote after it is taken literally, giving a"b; a backslash directly
        // before the closing quote is kept as a character.
        if (text[i] == '\\' && i + 2 < text.size()) {
            ++i;
        } else if (text[i] == '"') {
            return std::nullopt;
        }
        value.push_back(text[i]);
    }
    // A NUL would cut the path short for every system call while the check below sees all of it.
    if (holdsControlCharacter(value)) {
        return std::nullopt;
    }
    fs::path folder;
    // The six characters of $HOME/ are dropped, so $HOME/Music becomes Music under `home`. A bare
    // $HOME matches neither branch and is absent.
    if (value.starts_with("$HOME/")) {
        folder = home / value.substr(6);
    } else if (value.starts_with("/")) {
        folder = value;
    } else {
        return std::nullopt;
    }
    // Only a folder inside the home counts, as written and once its links are resolved: the folders
    // Spacewren cleans lie there.
    folder = standardizedPath(folder);
    const std::vector<Components> names = spellings(folder);
    const std::vector<Components> homes = spellings(home);
    // Each spelling must lie strictly below some spelling of the home; the size test rules out the
    // home itself. A ~/Music that is a link to /mnt/music fails on its resolved spelling, though
    // it passes as written.
    for (const Components& name : names) {
        if (std::none_of(homes.begin(), homes.end(), [&](const Components& outer) {
                return name.size() > outer.size() && liesIn(name, outer);
            })) {
            return std::nullopt;
        }
    }
    return folder;
}

} // namespace

DesktopFolders desktopFolders(std::string_view contents, const fs::path& home) {
    // Starting from the English folders means a missing key or a rejected value keeps its default.
    // When a key appears twice, the last accepted value wins, and a rejected one leaves the
    // earlier value standing.
    DesktopFolders folders = englishDesktopFolders(home);
    const std::pair<std::string_view, fs::path DesktopFolders::*> keys[] = {
        {"XDG_DESKTOP_DIR", &DesktopFolders::desktop},   {"XDG_DOCUMENTS_DIR", &DesktopFolders::documents},
        {"XDG_DOWNLOAD_DIR", &DesktopFolders::download}, {"XDG_MUSIC_DIR", &DesktopFolders::music},
        {"XDG_PICTURES_DIR", &DesktopFolders::pictures}, {"XDG_VIDEOS_DIR", &DesktopFolders::videos},
    };
    std::size_t start = 0;
    while (start < contents.size()) {
        // A last line without a newline ends at the size of the text, since find then answers
        // npos, the largest value.
        std::size_t end = std::min(contents.find('\n', start), contents.size());
        std::string_view line = contents.substr(start, end - start);
        // Moved on before any `continue` below, or a comment line would be read forever.
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        for (const auto& [key, member] : keys) {
            // The name must match exactly up to the equals sign: spaces around the line are
            // trimmed, but one before the sign makes the key unknown.
            if (line.substr(0, equals) == key) {
                if (auto folder = userDirsValue(line.substr(equals + 1), home)) {
                    folders.*member = std::move(*folder);
                }
            }
        }
    }
    return folders;
}

DesktopFolders desktopFolders(const fs::path& home) {
    std::optional<std::string> contents = readRegularFile(configFolder(home) / "user-dirs.dirs", 64 * 1024);
    // An unreadable or missing file is parsed as empty text, which yields the English folders.
    return desktopFolders(contents ? std::string_view(*contents) : std::string_view(), home);
}

std::vector<fs::path> dataDirectories() {
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string list = value != nullptr && value[0] != '\0' ? value : "/usr/local/share:/usr/share";
    std::vector<fs::path> folders;
    std::size_t start = 0;
    // An end equal to the size gives one last empty entry for a list such as "/a:", and the test
    // below drops it along with relative entries. The order of the list is kept.
    while (start <= list.size()) {
        std::size_t end = std::min(list.find(':', start), list.size());
        std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry.front() == '/') {
            folders.emplace_back(std::move(entry));
        }
        start = end + 1;
    }
    return folders;
}

std::optional<fs::path> temporaryFolder() {
    if (std::optional<UserFolder> folder = temporaryFolderInUse()) {
        return folder->path;
    }
    return std::nullopt;
}

std::optional<UserFolder> temporaryFolderInUse() {
    const fs::path home = userHome();
    // Ownership is not demanded here, because a shared temporary folder normally belongs to root
    // and is writable by everyone.
    std::optional<fs::path> folder =
        namedFolder("TMPDIR", home, documentFolders(home, configFolder(home) / "user-dirs.dirs"), false,
                    "the shared temporary folders");
    if (!folder) {
        return std::nullopt;
    }
    std::vector<Components> places;
    for (std::string_view shared : sharedTemporaryFolders) {
        places.push_back(standardizedComponents(fs::path(shared)));
    }
    places.push_back(standardizedComponents(fs::path("/run/user") / std::to_string(::getuid())));
    const std::vector<Components> names = spellings(*folder);
    // A folder in the home is the user's own, never one of the system's, wherever the home lies.
    const bool usual = !anySpellingLiesIn(names, spellings(home)) &&
                       std::all_of(names.begin(), names.end(), [&](const Components& name) {
                           return std::any_of(places.begin(), places.end(),
                                              [&](const Components& place) { return liesIn(name, place); });
                       });
    // Every spelling has to lie in one of the places, so a link inside a shared folder that leads
    // out of it counts as moved.
    if (usual) {
        return UserFolder{*folder, {}};
    }
    reportMove("TMPDIR", *folder, "a temporary folder of the system's");
    return UserFolder{*folder, "TMPDIR"};
}

std::optional<fs::path> runtimeFolder() {
    const fs::path home = userHome();
    std::optional<fs::path> folder = namedFolder(
        "XDG_RUNTIME_DIR", home, documentFolders(home, configFolder(home) / "user-dirs.dirs"), true, "none");
    // `refusal` accepts a folder that does not exist yet by judging its ancestor; this second
    // check requires the folder itself to be there, and not as a link.
    if (folder && !isPrivateFolder(*folder)) {
        return std::nullopt;
    }
    return folder;
}

bool isPrivateFolder(const fs::path& folder) {
    struct stat info {};
    // lstat does not follow a final link, so a link to a private folder is answered with false, as
    // is a missing path.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool isSharedTemporaryFolder(const fs::path& folder) {
    const std::string path = standardizedPath(folder).native();
    // Only the shared folder itself matches, not what lies in it, and links are not resolved.
    return std::find(sharedTemporaryFolders.begin(), sharedTemporaryFolders.end(), path) !=
           sharedTemporaryFolders.end();
}

bool isSystemFolder(const fs::path& folder, const fs::path& home) {
    const Components path = standardizedComponents(folder);
    // The root is settled before the exemptions, so it is a system folder whatever the home is.
    if (path.size() == 1 && path.front() == "/") {
        return true;
    }
    // The exemptions must come before the list of system folders: a home or a runtime folder may
    // itself lie under one of them. Only the home gets both spellings; `refusal` therefore asks
    // once for each spelling of the folder.
    for (const Components& own : spellings(home)) {
        if (liesIn(path, own)) {
            return false;
        }
    }
    for (std::string_view shared : sharedTemporaryFolders) {
        if (liesIn(path, standardizedComponents(fs::path(shared)))) {
            return false;
        }
    }
    if (liesIn(path, standardizedComponents(fs::path("/run/user") / std::to_string(::getuid())))) {
        return false;
    }
    return std::any_of(systemFolders.begin(), systemFolders.end(), [&](std::string_view system) {
        return liesIn(path, standardizedComponents(fs::path(system)));
    });
}

} // namespace Platform
