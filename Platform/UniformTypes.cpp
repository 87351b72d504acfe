/*
 * Maps filename extensions to MIME types and sorts those types into broad families. The database
 * constructor parses a glob list into a table from extension to type names, ordered by weight. A
 * lookup walks the names of one extension and returns the first that belongs to the wanted family,
 * as decided by the string predicates in the anonymous namespace. The table is filled in the
 * constructor and then just read. Package extensions are a separate fixed list that does not
 * consult the database.
 */
#include "Platform/UniformTypes.h"

#include "Platform/AsciiCase.h"
#include "Platform/FileRead.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_set>

namespace Platform {

namespace {

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of failing.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The size test has to come first: for a shorter text the unsigned subtraction would wrap round
// and substr would throw.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Exact, case-sensitive comparison; a type with an added suffix or parameter does not match.
bool isOneOf(std::string_view type, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), type) != names.end();
}

// Matches on the beginning of the type, so one entry covers a whole group of variants. An entry
// without a closing dot also matches longer names that merely continue it.
bool hasPrefixIn(std::string_view type, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return startsWith(type, p); });
}

// Compared as whole names, because many document formats are zip files inside:
// "application/epub+zip" must stay a document and not count as an archive. A new archive type
// therefore needs its own entry here.
bool isArchive(std::string_view type) {
    return isOneOf(type, {
                             "application/zip",
                             "application/x-zip-compressed",
                             "application/x-tar",
                             "application/x-ustar",
                             "application/gzip",
                             "application/x-gzip",
                             "application/x-7z-compressed",
                             "application/x-rar",
                             "application/x-rar-compressed",
                             "application/vnd.rar",
                             "application/x-bzip",
                             "application/x-bzip2",
                             "application/x-bzip-compressed-tar",
                             "application/x-bzip2-compressed-tar",
                             "application/x-compressed-tar",
                             "application/x-xz",
                             "application/x-xz-compressed-tar",
                             "application/x-lzma",
                             "application/x-lzma-compressed-tar",
                             "application/x-lzip",
                             "application/x-lzip-compressed-tar",
                             "application/x-lz4",
                             "application/x-lz4-compressed-tar",
                             "application/x-lrzip",
                             "application/x-lrzip-compressed-tar",
                             "application/x-lzop",
                             "application/zstd",
                             "application/x-zstd-compressed-tar",
                             "application/x-compress",
                             "application/x-tarz",
                             "application/x-cpio",
                             "application/x-cpio-compressed",
                             "application/x-bcpio",
                             "application/x-sv4cpio",
                             "application/x-archive",
                             "application/x-arj",
                             "application/x-lha",
                             "application/x-alz",
                             "application/vnd.ms-cab-compressed",
                             "application/x-stuffit",
                             "application/x-xar",
                             "application/x-java-archive",
                         });
}

// Whole names again. The AppImage type "application/x-iso9660-appimage" is close to the ISO names
// but belongs to the application family, so it must not be caught by a prefix.
bool isDiskImage(std::string_view type) {
    return isOneOf(type, {
                             "application/x-apple-diskimage",
                             "application/x-cd-image",
                             "application/x-iso9660-image",
                             "application/x-compressed-iso",
                             "application/x-discjuggler-cd-image",
                             "application/x-raw-disk-image",
                             "application/x-raw-disk-image-xz-compressed",
                             "application/x-raw-floppy-disk-image",
                             "application/x-qemu-disk",
                             "application/x-qed-disk",
                             "application/x-vdi-disk",
                             "application/x-vhd-disk",
                             "application/x-vhdx-disk",
                             "application/x-vmdk-disk",
                         });
}

// The Office Open XML entry ends in a dot, so it takes in presentation, slideshow and template
// types alike. "application/vnd.ms-powerpoint" likewise covers its macro-enabled forms, which go
// on with a dot and more words.
bool isPresentation(std::string_view type) {
    return hasPrefixIn(type, {
                                 "application/vnd.apple.keynote",
                                 "application/vnd.ms-powerpoint",
                                 "application/vnd.openxmlformats-officedocument.presentationml.",
                                 "application/vnd.oasis.opendocument.presentation",
                                 "application/vnd.sun.xml.impress",
                                 "application/vnd.stardivision.impress",
                             });
}

// CSV is tested by its full name and belongs to two families: it is a spreadsheet here and,
// through its "text/" prefix, also text.
bool isSpreadsheet(std::string_view type) {
    return type == "text/csv" ||
           hasPrefixIn(type, {
                                 "application/vnd.apple.numbers",
                                 "application/vnd.ms-excel",
                                 "application/vnd.openxmlformats-officedocument.spreadsheetml.",
                                 "application/vnd.oasis.opendocument.spreadsheet",
                                 "application/vnd.sun.xml.calc",
                                 "application/vnd.stardivision.calc",
                                 "application/vnd.lotus-1-2-3",
                                 "application/x-gnumeric",
                             });
}

bool isText(std::string_view type) {
    if (startsWith(type, "text/")) {
        return true;
    }
    // Formats built on XML or JSON count as text by their suffix, but just under "application/".
    // So "application/xhtml+xml" is text while "image/svg+xml" stays an image alone.
    if (startsWith(type, "application/") && (endsWith(type, "+xml") || endsWith(type, "+json"))) {
        return true;
    }
    // Source and markup formats registered under "application/" that carry neither of the suffixes
    // above.
    return isOneOf(type, {
                             "application/json",
                             "application/xml",
                             "application/javascript",
                             "application/ecmascript",
                             "application/rtf",
                             "application/x-shellscript",
                             "application/x-csh",
                             "application/x-perl",
                             "application/x-php",
                             "application/x-ruby",
                             "application/x-yaml",
                             "application/yaml",
                             "application/toml",
                             "application/sql",
                         });
}

// Broader than word processors: e-books, PostScript, XPS, DVI and OpenDocument drawings are
// counted here as well, and through this function they become `content`. PDF is not in the list
// because it has a family of its own.
bool isWordProcessing(std::string_view type) {
    return hasPrefixIn(type, {
                                 "application/msword",
                                 "application/vnd.ms-word",
                                 "application/vnd.openxmlformats-officedocument.wordprocessingml.",
                                 "application/vnd.oasis.opendocument.text",
                                 "application/vnd.oasis.opendocument.graphics",
                                 "application/vnd.apple.pages",
                                 "application/vnd.sun.xml.writer",
                                 "application/vnd.stardivision.writer",
                                 "application/vnd.wordperfect",
                                 "application/x-abiword",
                                 "application/x-mswrite",
                                 "application/epub+zip",
                                 "application/postscript",
                                 "application/oxps",
                                 "application/vnd.ms-xpsdocument",
                                 "application/x-dvi",
                             });
}

// An empty name is refused too, so a default-made type conforms to nothing here.
bool isData(std::string_view type) {
    // Folders, mount points and other non-file types are not data.
    return !type.empty() && !startsWith(type, "inode/") && !startsWith(type, "x-content/") &&
           !startsWith(type, "all/");
}

// Empty fields are kept, so positions stay meaningful: "a::b" gives "a", "" and "b", and an empty
// line gives one empty field. The results are views into `line` and must not outlive its
// characters.
std::vector<std::string_view> split(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = line.find(separator, start);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

// 16 MiB, handed to readRegularFile as the limit for the glob list.
constexpr std::size_t globsSizeLimit = 16 * 1024 * 1024;

} // namespace

// Families overlap, so one type can answer yes to several: "text/csv" is data, content, text and
// spreadsheet. Matching is by the identifier's text alone, without looking at any file.
bool UniformType::conforms(TypeFamily family) const {
    std::string_view type = identifier;
    switch (family) {
    case TypeFamily::data:
        return isData(type);
    case TypeFamily::content:
        // Content is the union of media, PDF, text and the three office groups. Archives, disk
        // images and applications are left out unless one of those tests happens to match them. A
        // type added to one of the office or text lists becomes content by itself.
        return startsWith(type, "image/") || startsWith(type, "video/") || startsWith(type, "audio/") ||
               type == "application/pdf" || isText(type) || isPresentation(type) || isSpreadsheet(type) ||
               isWordProcessing(type);
    case TypeFamily::text:
        return isText(type);
    case TypeFamily::pdf:
        return type == "application/pdf";
    case TypeFamily::presentation:
        return isPresentation(type);
    case TypeFamily::spreadsheet:
        return isSpreadsheet(type);
    case TypeFamily::image:
        return startsWith(type, "image/");
    // Both names get the same answer; MIME types make no difference between a movie and a video.
    case TypeFamily::movie:
    case TypeFamily::video:
        return startsWith(type, "video/");
    case TypeFamily::audio:
        return startsWith(type, "audio/");
    case TypeFamily::archive:
        return isArchive(type);
    case TypeFamily::diskImage:
        return isDiskImage(type);
    case TypeFamily::application:
        return isOneOf(type, {"application/vnd.appimage", "application/x-iso9660-appimage"});
    case TypeFamily::applicationBundle:
        return false;
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new family is not handled.
    return false;
}

// Lines that do not fit are skipped one by one, so a bad line does not cost the others. A line
// such as "50:video/quicktime:*.mov" has weight 50 and files the type under "mov".
UniformTypeDatabase::UniformTypeDatabase(const std::filesystem::path& globs) {
    std::optional<std::string> contents = readRegularFile(globs, globsSizeLimit);
    // The table stays empty, isEmpty() answers true and lookups find nothing.
    if (!contents) {
        return;
    }
    struct Glob {
        int weight;
        std::size_t order;
        std::string type;
    };
    // Globs are gathered for each extension first, since lines for one extension may be scattered
    // through the list and can be ranked only when all are known.
    std::unordered_map<std::string, std::vector<Glob>> found;
    std::size_t order = 0;
    std::string_view rest = *contents;
    while (!rest.empty()) {
        std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        // A last line without a newline ends the loop: `line` took the whole remainder and `rest`
        // becomes empty. The views point into `contents`, which lives until the constructor
        // returns; what is kept is copied into strings.
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string_view> fields = split(line, ':');
        if (fields.size() < 3) {
            continue;
        }
        int weight = 0;
        auto [end, error] = std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), weight);
        // The number must fill the whole field; "50x" parses as 50 but leaves a character over, so
        // the line is skipped.
        if (error != std::errc() || end != fields[0].data() + fields[0].size()) {
            continue;
        }
        std::string_view type = fields[1];
        std::string_view pattern = fields[2];
        // A type without a slash is not a MIME type name, and a pattern such as "Makefile" names a
        // file and not an extension.
        if (type.empty() || type.find('/') == std::string_view::npos || !startsWith(pattern, "*.")) {
            continue;
        }
        std::string_view extension = pattern.substr(2);
        // Only plain extensions: a path extension never holds a dot, and wildcards are not simple globs.
        if (extension.empty() || extension.find_first_of("*?[]\\.") != std::string_view::npos) {
            continue;
        }
        bool caseSensitive = false;
        if (fields.size() > 3) {
            // The fourth field is a comma-separated list of flags; those other than "cs" have no
            // effect.
            for (std::string_view flag : split(fields[3], ',')) {
                caseSensitive = caseSensitive || flag == "cs";
            }
        }
        // A case-sensitive glob keeps its spelling: "*.C" with "cs" is stored under "C", where a
        // lookup for "c" does not find it. Other globs are lowered to match the lower-cased
        // extension callers pass.
        std::string key = caseSensitive ? std::string(extension) : asciiLowercased(extension);
        found[key].push_back(Glob{weight, order++, std::string(type)});
    }
    for (auto& [extension, globsOfExtension] : found) {
        // The sort must be stable so that types of equal weight stay in the order of the list.
        std::stable_sort(globsOfExtension.begin(), globsOfExtension.end(),
                         [](const Glob& a, const Glob& b) { return a.weight > b.weight; });
        std::vector<std::string>& names = types_[extension];
        for (const Glob& glob : globsOfExtension) {
            // The same type may be listed twice for an extension. Coming from the sorted list, the
            // first one seen is the heaviest, so later repeats can be dropped without changing the
            // ranking.
            if (std::find(names.begin(), names.end(), glob.type) == names.end()) {
                names.push_back(glob.type);
            }
        }
    }
}

const UniformTypeDatabase& UniformTypeDatabase::shared() {
    // Built on the first call, which C++ makes safe when several threads arrive at once. The file
    // is not read again, so types installed later are not seen by this process.
    static const UniformTypeDatabase database(defaultPath);
    return database;
}

std::optional<UniformType> UniformTypeDatabase::typeForFilenameExtension(std::string_view extension,
                                                                         TypeFamily conformingTo) const {
    if (extension.empty()) {
        return std::nullopt;
    }
    // The key is compared as given; an upper-case "MOV" misses an entry stored as "mov".
    auto found = types_.find(std::string(extension));
    if (found == types_.end()) {
        return std::nullopt;
    }
    for (const std::string& name : found->second) {
        UniformType type{name};
        // Both tests must hold, so an "inode/" type is passed over whatever family is asked for.
        // If "ts" listed video/mp2t before text/vnd.trolltech.linguist, a request for text would
        // skip the first and return the second.
        if (type.conforms(TypeFamily::data) && type.conforms(conformingTo)) {
            return type;
        }
    }
    return std::nullopt;
}

bool isPackageExtension(std::string_view extension) {
    // The set holds views, which is sound because they point at string literals that last as long
    // as the program. The comparison is exact: "App" is not found, "app" is.
    static const std::unordered_set<std::string_view> packages = {
        "app",           "appex",        "bundle",    "framework",    "plugin",     "kext",
        "xpc",           "prefpane",     "saver",     "qlgenerator",  "mdimporter", "component",
        "vst",           "vst3",         "rtfd",      "pages",        "numbers",    "key",
        "photoslibrary", "photolibrary", "aplibrary", "musiclibrary", "tvlibrary",  "imovielibrary",
        "fcpbundle",     "theater",      "logicx",    "band",         "xcodeproj",  "xcworkspace",
        "xcarchive",     "playground",   "dsym",      "docset",       "pkg",        "mpkg",
        "sparsebundle",  "scptd",        "workflow",  "action",       "download",   "wdgt",
        "vmwarevm",      "pvm",          "utm",
    };
    return packages.contains(extension);
}

} // namespace Platform
