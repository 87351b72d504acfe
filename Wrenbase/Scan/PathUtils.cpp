/*
 * Reduces paths to lists of folded components and compares those lists, so containment is decided
 * by whole components rather than by a text prefix. canonicalComponents climbs to an existing
 * ancestor, resolves links there, puts the missing rest back and folds each part with foldedName;
 * the path form of isInside sends both arguments through it before the component form compares
 * them. The other functions stand apart: checks of dotted names on raw text, one folder listing,
 * and probes that take a failed stat as absence.
 */
#include "Wrenbase/Scan/PathUtils.h"

#include "Platform/AsciiCase.h"
#include "Platform/DirectoryListing.h"
#include "Platform/URLPaths.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <utf8proc.h>

#include <memory>
#include <system_error>

namespace Wrenbase::PathUtils {

namespace {

// Explicit ranges give the same answer in every locale and accept negative char values, which
// std::isalnum must not be given.
bool isBundleIDCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

std::vector<std::string> canonicalComponents(const std::filesystem::path& url) {
    if (url.empty()) {
        return {};
    }
    std::string current = url.native();
    if (current.front() != '/') {
        std::error_code error;
        // If the current folder cannot be determined the path stays relative, and the climb below
        // may end without finding anything.
        std::filesystem::path absolute = std::filesystem::absolute(url, error);
        if (!error) {
            current = absolute.native();
        }
    }

    // Climb to the nearest existing ancestor, remembering what lies below it as written.
    std::vector<std::string> missing;
    bool found = itemExists(current);
    // For /a/b/c where only /a exists, c and then b are put in front, which leaves `missing` as b,
    // c and `current` as /a.
    while (!found) {
        // Trailing slashes are skipped first; otherwise /a/b/ would yield an empty component
        // instead of b.
        std::size_t end = current.find_last_not_of('/');
        if (end == std::string::npos) {
            break; // only slashes: the top
        }
        std::size_t slash = current.rfind('/', end);
        if (slash == std::string::npos) {
            break; // a bare relative name: nothing above it to try
        }
        missing.insert(missing.begin(), current.substr(slash + 1, end - slash));
        std::string parent = slash == 0 ? std::string("/") : current.substr(0, slash);
        if (parent == current) {
            break;
        }
        current = std::move(parent);
        found = itemExists(current);
    }

    // Links can be resolved only in a path that exists; without one the remaining text is used as
    // written.
    std::string joined = found ? Platform::resolvingSymlinksInPath(current).native() : current;
    for (const std::string& part : missing) {
        // An ancestor of "/" already ends in the separator.
        if (joined.empty() || joined.back() != '/') {
            joined += '/';
        }
        joined += part;
    }

    // Dots go only after the links are resolved: ".." behind a link means the parent of the link's
    // target, not of the link.
    std::vector<std::string> components = Platform::standardizedComponents(joined);
    for (std::string& component : components) {
        component = foldedName(component);
    }
    return components;
}

// Reads the file system for both paths on each call; for many items against one base, canonicalise
// the base once and use the component form.
bool isInside(const std::filesystem::path& item, const std::filesystem::path& base, bool allowEqual) {
    return isInside(canonicalComponents(item), canonicalComponents(base), allowEqual);
}

bool isInside(const std::vector<std::string>& item, const std::vector<std::string>& base, bool allowEqual) {
    // An empty list would be a prefix of any item, so an empty base path contains nothing.
    if (base.empty()) {
        return false;
    }
    // This check also keeps item[i] in range in the loop below.
    if (allowEqual ? item.size() < base.size() : item.size() <= base.size()) {
        return false;
    }
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (item[i] != base[i]) {
            return false;
        }
    }
    return true;
}

// Composing comes first so that both spellings of a letter meet: E followed by U+0301 becomes
// U+00C9 and then U+00E9, just as a precomposed capital does.
std::string foldedName(std::string_view text) {
    utf8proc_uint8_t* composed = nullptr;
    utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
        &composed, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // utf8proc_map allocates its result with malloc, so it must go back through free, on the early
    // returns too.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(composed, &std::free);
    if (length < 0) {
        // Not UTF-8: names on disk are bytes, so keep them and fold only what is unambiguous.
        return Platform::asciiLowercased(text);
    }

    std::string out;
    out.reserve(static_cast<std::size_t>(length));
    utf8proc_ssize_t offset = 0;
    while (offset < length) {
        utf8proc_int32_t codepoint = 0;
        utf8proc_ssize_t used = utf8proc_iterate(composed + offset, length - offset, &codepoint);
        if (used <= 0) {
            return Platform::asciiLowercased(
                text); // cannot happen after a successful map; stay lossless anyway
        }
        offset += used;
        // One code point takes at most four bytes in UTF-8.
        utf8proc_uint8_t buffer[4];
        if (codepoint == 0x0130) {
            // The one unconditional full lower-case mapping: capital I with dot above → i + combining dot.
            out += 'i';
            out += "\xCC\x87";
            continue;
        }
        utf8proc_ssize_t size = utf8proc_encode_char(utf8proc_tolower(codepoint), buffer);
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    }
    return out;
}

bool matchesDottedPrefix(std::string_view name, std::string_view prefix) {
    if (name == prefix) {
        return true;
    }
    // The size comparison must come first, as it keeps the index of the dot in range. With the
    // prefix com.example, com.example.app matches and com.examples does not.
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
           name[prefix.size()] == '.';
}

std::vector<std::filesystem::path> childrenWithKeys(const std::filesystem::path& folder) {
    Platform::DirectoryListing listing(folder);
    if (listing.error() != 0) {
        return {}; // a listing that fails part-way is a failed listing
    }
    std::vector<std::filesystem::path> children;
    for (const auto& entry : listing.entries()) {
        bool isFolder = false;
        if (entry.type == DT_DIR) {
            isFolder = true;
        } else if (entry.type == DT_UNKNOWN) {
            // Some file systems do not report entry types, so the entry itself has to be asked.
            // Not following links keeps a link to a folder from counting as a folder.
            struct stat info {};
            if (::fstatat(listing.descriptor(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue; // its values cannot be read
            }
            isFolder = S_ISDIR(info.st_mode);
        }
        if (isFolder) {
            children.push_back(folder / entry.name);
        }
    }
    return children;
}

bool looksLikeBundleID(std::string_view text) {
    std::size_t parts = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('.', start);
        std::string_view part =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Catches an empty text as well as leading, doubled and trailing dots: after a trailing
        // dot `start` equals the size and substr gives an empty part.
        if (part.empty()) {
            return false;
        }
        for (char c : part) {
            if (!isBundleIDCharacter(c)) {
                return false;
            }
        }
        ++parts;
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return parts >= 3;
}

// Any failure of stat counts as absence, a dangling link or a denied parent folder included, so
// canonicalComponents climbs past such a path and keeps its name as written.
bool itemExists(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool entryExists(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool isFolder(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace Wrenbase::PathUtils
