/*
 * Finds the desktop entries below a list of data folders, parses them and works out which program
 * their command line starts. The folder list runs from the user's own data to system-wide ones,
 * and its order is the precedence: the first file found for an ID hides later ones. A walk turns
 * file paths into IDs, the reader turns one file into an entry or nothing, and the entry's methods
 * split its command, look through an `env` prefix and search the given program folders. Locale
 * names become ranked keys that decide which translated name is taken.
 */
#include "Platform/DesktopEntry.h"

#include "Platform/DirectoryListing.h"
#include "Platform/FileRead.h"
#include "Platform/KeyFile.h"
#include "Platform/UserDatabase.h"
#include "Platform/UserFolders.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace fs = std::filesystem;

namespace {

// Entry files are small; anything larger is not one.
constexpr std::size_t entryLimit = 1 << 20;
// Counts the "applications" folder itself, so entries are found up to two subfolders down. The
// limit also ends a walk caught in a loop of symbolic links.
constexpr int folderDepth = 3;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Splits a colon-separated list and drops empty and relative entries: "/usr/bin::bin:/bin" gives
// /usr/bin and /bin. The `<=` lets the loop see the piece after a last colon; an empty list yields
// one empty piece, which is dropped.
std::vector<fs::path> absoluteEntries(const std::string& list) {
    std::vector<fs::path> folders;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry.front() == '/') {
            folders.emplace_back(entry);
        }
        start = end + 1;
    }
    return folders;
}

// The file type has to be tested as well, because access() with X_OK also succeeds for folders
// that may be searched.
bool isExecutableFile(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Calls `found` with the path and ID of each entry file. Subfolder names join the ID with dashes:
// "kde/tools/edit.desktop" below the start folder becomes "kde-tools-edit". Because stat() follows
// symbolic links, linked files and folders count, and dangling links are skipped.
void collect(const fs::path& folder, const std::string& prefix, int depth,
             const std::function<void(const fs::path&, const std::string&)>& found) {
    DirectoryListing listing(folder);
    for (const auto& entry : listing.entries()) {
        const fs::path path = folder / entry.name;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (depth > 1) {
                collect(path, prefix + entry.name + "-", depth - 1, found);
            }
        } else if (entry.name.size() > 8 && entry.name.ends_with(".desktop")) {
            std::string id = prefix + entry.name.substr(0, entry.name.size() - 8);
            // "..desktop" would name the folder above when the ID becomes a path ("~/.var/app/.").
            if (id != "." && id != "..") {
                found(path, std::move(id));
            }
        }
    }
}

} // namespace

// Splits the command in one pass, with `quoted` for text inside double quotes and `inWord` to tell
// an empty quoted word from no word at all. A second pass drops words that are just a field code
// and reduces "%%". For example, `"my app" %U 50%%` gives `my app` and `50%`.
std::vector<std::string> DesktopEntry::arguments() const {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    const std::string text = exec;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // A backslash escapes the next character inside quotes only; elsewhere it is an
            // ordinary character.
            if (c == '\\' && i + 1 < text.size()) {
                word += text[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Keeps the last word, which no blank follows, even when its quote was left open.
    if (inWord) {
        words.push_back(word);
    }
    // Field codes stand for what the desktop passes in; "%%" is a literal percent sign.
    std::vector<std::string> kept;
    for (std::string& argument : words) {
        // "%%" also has two characters but is a literal percent sign, so it must pass on to the
        // loop below.
        if (argument.size() == 2 && argument[0] == '%' && argument[1] != '%') {
            continue;
        }
        std::string plain;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            plain += argument[i];
            if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%') {
                ++i;
            }
        }
        kept.push_back(std::move(plain));
    }
    return kept;
}

namespace {

// The index of the program `env` starts in `words` (words[0] is env), its options, their values and the
// assignments skipped as env itself reads them; `split` receives the text of -S/--split-string, whose first
// word is then the program. words.size() when there is none.
std::size_t envProgram(const std::vector<std::string>& words, std::optional<std::string>& split) {
    // Worked example: for `env -u FOO BAR=1 prog`, "-u" ends its word and takes FOO as its value,
    // BAR=1 is skipped as an assignment, and index 4 is returned.
    std::size_t at = 1;
    while (at < words.size()) {
        const std::string& word = words[at];
        if (word == "--") {
            return at + 1;
        }
        if (word.starts_with("--")) {
            const std::size_t equals = word.find('=');
            const std::string name = word.substr(0, equals);
            const bool takesValue = name == "--unset" || name == "--chdir" || name == "--split-string";
            std::optional<std::string> value;
            if (equals != std::string::npos) {
                value = word.substr(equals + 1);
            } else if (takesValue && at + 1 < words.size()) {
                value = words[++at];
            }
            if (name == "--split-string") {
                // When the option has no value, `split` stays empty and the index returned is past
                // the end, so program() finds nothing.
                split = value;
                return words.size();
            }
            ++at;
            continue;
        }
        if (word.size() > 1 && word.front() == '-') {
            // A cluster of short options; -u, -C and -S take the rest of the word, else the next word.
            for (std::size_t i = 1; i < word.size(); ++i) {
                const char option = word[i];
                // Options without a value may precede one that takes it: in "-iu FOO" the i is
                // passed over and u takes the next word.
                if (option != 'u' && option != 'C' && option != 'S') {
                    continue;
                }
                std::optional<std::string> value;
                if (i + 1 < word.size()) {
                    value = word.substr(i + 1);
                } else if (at + 1 < words.size()) {
                    value = words[++at];
                }
                if (option == 'S') {
                    split = value;
                    return words.size();
                }
                // The value used up the rest of the word, so its letters must not be read as
                // options.
                break;
            }
            ++at;
            continue;
        }
        if (word.find('=') != std::string::npos) {
            ++at;
            continue;
        }
        return at;
    }
    return at;
}

// Where `word` is as a program: an absolute path as it is, a bare name in the first of `pathFolders` that
// holds it as an executable file; absent otherwise.
std::optional<fs::path> programNamed(const std::string& word, const std::vector<fs::path>& pathFolders) {
    if (word.empty()) {
        return std::nullopt;
    }
    if (word.front() == '/') {
        // Returned without a look at the disk; a caller that needs the file to exist must test it,
        // as namesInstalledProgram() does.
        return fs::path(word).lexically_normal();
    }
    if (word.find('/') != std::string::npos) {
        return std::nullopt; // relative to nothing the entry defines
    }
    for (const fs::path& folder : pathFolders) {
        if (isExecutableFile(folder / word)) {
            return folder / word;
        }
    }
    return std::nullopt;
}

} // namespace

// Resolves the first word of the command, or the program behind `env`. A split string is itself a
// command line, so it is run through a temporary entry: `env -S "python3 -u app"` looks up
// python3. The recursion ends because the inner text is shorter than the command it came from.
std::optional<fs::path> DesktopEntry::program(const std::vector<fs::path>& pathFolders) const {
    std::vector<std::string> words = arguments();
    std::size_t first = 0;
    if (!words.empty() && (words[0] == "env" || words[0] == "/usr/bin/env")) {
        std::optional<std::string> split;
        first = envProgram(words, split);
        if (split) {
            DesktopEntry inner;
            inner.exec = *split;
            return inner.program(pathFolders);
        }
    }
    if (first >= words.size()) {
        return std::nullopt;
    }
    return programNamed(words[first], pathFolders);
}

// An entry needs a command or D-Bus activation to count. After that TryExec alone decides: without
// one the answer is true, and the program in Exec is not looked up.
bool DesktopEntry::namesInstalledProgram(const std::vector<fs::path>& pathFolders) const {
    if (exec.empty() && !dbusActivatable) {
        return false;
    }
    if (tryExec.empty()) {
        return true;
    }
    std::optional<fs::path> program = programNamed(tryExec, pathFolders);
    // Needed for an absolute TryExec, which programNamed() returns unchecked.
    return program && isExecutableFile(*program);
}

// Returns absent when the file cannot be resolved or read, when its first group is another one, or
// when it lacks a type or an untranslated name. Contents come from the resolved file, while `file`
// keeps the path the entry was found under.
std::optional<DesktopEntry> DesktopEntry::read(const fs::path& file, std::string id,
                                               const std::vector<std::string>& languages) {
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    if (error) {
        return std::nullopt;
    }
    auto contents = readRegularFile(real, entryLimit);
    if (!contents) {
        return std::nullopt;
    }
    const KeyFile keys = KeyFile::parse(*contents);
    // Only the first group matters, and it must be [Desktop Entry].
    if (keys.groups.empty() || keys.groups.front().name != "Desktop Entry") {
        return std::nullopt;
    }
    DesktopEntry entry;
    entry.id = std::move(id);
    entry.file = file;
    std::optional<std::string> plainName;
    // Starts one past the worst rank, so a language that is not in the list, which gets this same
    // number from the search, is not taken.
    std::size_t nameRank = languages.size(); // the rank of the language the name was taken in
    for (const KeyFile::Entry& line : keys.groups.front().entries) {
        const std::string& key = line.key;
        std::string value = KeyFile::unescaped(line.value);
        if (key == "Name") {
            if (line.locale.empty()) {
                plainName = value;
            } else {
                auto rank = std::find(languages.begin(), languages.end(), line.locale) - languages.begin();
                // With languages de_DE and de, Name[de] has rank 1 and is taken until Name[de_DE]
                // with rank 0 replaces it, in whichever order the lines come. Of two lines with
                // equal rank the first stays.
                if (static_cast<std::size_t>(rank) < nameRank) {
                    nameRank = static_cast<std::size_t>(rank);
                    entry.name = value;
                }
            }
            continue;
        }
        // Translations of other keys are ignored; otherwise an Icon[de] line could overwrite the
        // plain Icon.
        if (!line.locale.empty()) {
            continue;
        }
        if (key == "Type") {
            entry.type = value;
        } else if (key == "Exec") {
            entry.exec = value;
        } else if (key == "TryExec") {
            entry.tryExec = value;
        } else if (key == "Icon") {
            entry.icon = value;
        } else if (key == "X-Flatpak") {
            entry.flatpak = value;
        } else if (key == "NoDisplay") {
            entry.noDisplay = value == "true";
        } else if (key == "Hidden") {
            entry.hidden = value == "true";
        } else if (key == "DBusActivatable") {
            entry.dbusActivatable = value == "true";
        }
    }
    // The untranslated name is required even when a translated one was found.
    if (!plainName || plainName->empty() || entry.type.empty()) {
        return std::nullopt;
    }
    if (entry.name.empty()) {
        entry.name = *plainName;
    }
    return entry;
}

// Lists the keys to look for, most specific first: "de_DE.UTF-8@euro" gives de_DE@euro, de_DE,
// de@euro and de. The position in this list is the rank DesktopEntry::read() compares. "C.UTF-8"
// loses its encoding and then gives no keys, so untranslated names are used.
std::vector<std::string> localeKeys(std::string_view locale) {
    // lang_COUNTRY.ENCODING@MODIFIER; the encoding plays no part.
    std::string text(locale);
    std::string modifier;
    // Cut before the encoding, because the modifier stands behind it and would be lost with it.
    if (std::size_t at = text.find('@'); at != std::string::npos) {
        modifier = text.substr(at);
        text.resize(at);
    }
    if (std::size_t dot = text.find('.'); dot != std::string::npos) {
        text.resize(dot);
    }
    if (text.empty() || text == "C" || text == "POSIX") {
        return {};
    }
    std::string language = text.substr(0, text.find('_'));
    std::vector<std::string> keys;
    auto add = [&](std::string key) {
        // Without a country the full text equals the language, so "de" would otherwise be listed
        // twice.
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(std::move(key));
        }
    };
    if (!modifier.empty()) {
        add(text + modifier);
    }
    add(text);
    if (!modifier.empty()) {
        add(language + modifier);
    }
    add(language);
    return keys;
}

// The first variable that is not empty decides alone: LC_ALL=C gives no languages even when LANG
// names one.
std::vector<std::string> userLanguages() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = variable(name);
        if (!value.empty()) {
            return localeKeys(value);
        }
    }
    return {};
}

std::vector<fs::path> applicationDataFolders(const fs::path& home) {
    std::vector<fs::path> folders;
    auto add = [&](fs::path folder) {
        folder = folder.lexically_normal();
        // lexically_normal() keeps a trailing slash, so "/usr/share/" and "/usr/share" would pass
        // as two folders. The root keeps its slash, as it has nothing else.
        if (folder.native().size() > 1 && folder.native().back() == '/') {
            folder = folder.parent_path();
        }
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    };
    add(dataFolder(home));
    for (fs::path& folder : dataDirectories()) {
        add(std::move(folder));
    }
    // front() is the user's data folder only because that was added first.
    add(folders.front() / "flatpak/exports/share");
    add("/var/lib/flatpak/exports/share");
    add("/var/lib/snapd/desktop");
    return folders;
}

std::vector<fs::path> executableSearchFolders() {
    return absoluteEntries(variable("PATH"));
}

// Reads the winning file for each ID. The result is in ID order, as the map sorts it, and includes
// entries marked hidden or not for display; their flags tell the caller.
std::vector<DesktopEntry> desktopEntries(const std::vector<fs::path>& dataFolders,
                                         const std::vector<std::string>& languages) {
    std::map<std::string, std::optional<DesktopEntry>> byID;
    for (const fs::path& folder : dataFolders) {
        collect(folder / "applications", "", folderDepth, [&](const fs::path& file, const std::string& id) {
            if (!byID.contains(id)) {
                // An unreadable entry is stored as absent, so it still claims its ID and hides a
                // file of the same ID in a later folder.
                byID.emplace(id, DesktopEntry::read(file, id, languages));
            }
        });
    }
    std::vector<DesktopEntry> entries;
    for (auto& [id, entry] : byID) {
        if (entry) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

// Goes by file names and does not parse the files, so it can list IDs that desktopEntries() leaves
// out. The set removes duplicates between folders and sorts the result.
std::vector<std::string> desktopEntryIDs(const std::vector<fs::path>& dataFolders) {
    std::set<std::string> ids;
    for (const fs::path& folder : dataFolders) {
        collect(folder / "applications", "", folderDepth,
                [&](const fs::path&, const std::string& id) { ids.insert(id); });
    }
    return {ids.begin(), ids.end()};
}

} // namespace Platform
