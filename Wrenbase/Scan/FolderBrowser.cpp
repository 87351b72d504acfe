/*
 * Turns one folder's directory listing into sorted entries, reading each child's attributes
 * relative to the listing's open descriptor. Each name is given a sort key and an entry, the pairs
 * are sorted by key, and then the keys are dropped. The kind of an entry comes from its filename
 * extension, first against fixed extensions and then against the type database. Only a failed
 * listing of the folder itself throws; a child that cannot be examined becomes an unreadable
 * entry.
 */
#include "Wrenbase/Scan/FolderBrowser.h"

#include "Platform/DirectoryListing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_set>
#include <utf8proc.h>

namespace Wrenbase {

namespace {

using Platform::TypeFamily;

// Names never shown: the Finder's per-folder view settings.
const std::unordered_set<std::string>& skippedNames() {
    static const std::unordered_set<std::string> names = {".DS_Store"};
    return names;
}

// Type, size and modification date, read with the listing's folder descriptor.
constexpr unsigned int attributeMask = STATX_TYPE | STATX_MODE | STATX_BLOCKS | STATX_MTIME;

std::string_view lastComponent(const std::filesystem::path& url) {
    std::string_view path = url.native();
    // Trailing slashes would leave an empty last component, so "/a/b/" gives "b". The size check
    // keeps the path "/" from being emptied; its component then comes out empty.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view pathExtension(std::string_view name) {
    // Only the part after the last dot counts: "backup.tar.gz" gives "gz", while ".profile" and a
    // name without a dot give nothing.
    std::size_t dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension.
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    return name.substr(dot + 1);
}

// Unicode lower case; bytes that are not UTF-8 keep their value except for ASCII letters.
std::string lowercased(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto remaining = static_cast<utf8proc_ssize_t>(text.size());
    while (remaining > 0) {
        utf8proc_int32_t codepoint = 0;
        utf8proc_ssize_t length = utf8proc_iterate(bytes, remaining, &codepoint);
        // Skipping exactly one byte after a decoding error lets the next round pick up at the
        // following valid character, and guarantees that the loop advances.
        if (length <= 0) {
            char c = static_cast<char>(*bytes);
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            ++bytes;
            --remaining;
            continue;
        }
        // Four bytes hold the longest UTF-8 encoding of a code point. The lower-case form can
        // differ in length from the original, so the output grows by `written` while the input
        // moves on by `length`.
        utf8proc_uint8_t encoded[4];
        utf8proc_ssize_t written = utf8proc_encode_char(utf8proc_tolower(codepoint), encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(written));
        bytes += length;
        remaining -= length;
    }
    return out;
}

// The name's canonical composition, whose bytes order like its code points; a name that is not UTF-8 sorts
// by its raw bytes.
std::string sortKey(const std::string& name) {
    // utf8proc_map allocates the result with malloc and leaves it to the caller, which is why both
    // exits release it with std::free after the last use.
    utf8proc_uint8_t* composed = nullptr;
    utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(name.data()), static_cast<utf8proc_ssize_t>(name.size()),
        &composed, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length < 0 || composed == nullptr) {
        std::free(composed);
        return name;
    }
    std::string key(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(length));
    std::free(composed);
    return key;
}

// A folder refused for lack of permission is unreadable; any other failure to open it is not held against it.
bool directoryIsReadable(int folder, const std::string& name) {
    // Opening the folder is the test itself, so the answer reflects the rights of the running
    // process. O_NOFOLLOW keeps a symbolic link that has taken the folder's place from being
    // opened instead.
    int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno must be read before any other call can change it. A folder that vanished since the
        // listing fails with ENOENT and therefore still counts as readable.
        return errno != EPERM && errno != EACCES;
    }
    ::close(fd);
    return true;
}

// Builds the entry of one child. `folder` must be the open descriptor of the directory at `url`,
// because `name` is resolved against it while `url` only supplies the path stored in the entry.
FolderEntry makeEntry(int folder, const std::filesystem::path& url, const std::string& name,
                      const Platform::UniformTypeDatabase& types) {
    FolderEntry entry;
    entry.url = url / name;
    entry.name = name;

    struct statx attributes {};
    if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, attributeMask, &attributes) !=
            0 ||
        (attributes.stx_mask & STATX_TYPE) == 0) {
        // Without a type nothing is known but the name, so the kind is judged as for a plain file,
        // and size and date stay absent.
        entry.kind = FolderBrowser::fileKind(entry.url, false, false, types);
        entry.isFolder = false;
        entry.isReadable = false;
        return entry;
    }

    bool isDirectory = S_ISDIR(attributes.stx_mode);
    bool isPackage = isDirectory && Platform::isPackageExtension(lowercased(pathExtension(name)));
    entry.kind = FolderBrowser::fileKind(entry.url, isDirectory, isPackage, types);
    if ((attributes.stx_mask & STATX_MTIME) != 0) {
        entry.modified = dateFromTimespec(attributes.stx_mtime.tv_sec, attributes.stx_mtime.tv_nsec);
    }
    if (isDirectory) {
        // A package is presented as a single item: it is not a folder to open, and it is reported
        // readable without trying to open it. Neither packages nor folders get a size here.
        entry.isFolder = !isPackage;
        entry.isReadable = isPackage || directoryIsReadable(folder, name);
        return entry;
    }
    entry.isFolder = false;
    entry.isReadable = true;
    // statx counts blocks in units of 512 bytes whatever the file system's block size, so 8 blocks
    // give 4096 bytes. The bound keeps the product within a signed 64-bit integer; a larger count
    // leaves the size absent.
    constexpr std::uint64_t maximumBlocks =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 512;
    if ((attributes.stx_mask & STATX_BLOCKS) != 0 && attributes.stx_blocks <= maximumBlocks) {
        entry.bytes = static_cast<std::int64_t>(attributes.stx_blocks) * 512;
    }
    return entry;
}

[[noreturn]] void throwListingError(int error, const std::filesystem::path& url) {
    throw std::filesystem::filesystem_error("cannot list folder", url,
                                            std::error_code(error, std::generic_category()));
}

} // namespace

std::vector<FolderEntry> FolderBrowser::list(const std::filesystem::path& url,
                                             const Platform::UniformTypeDatabase& types) {
    Platform::DirectoryListing listing(url);
    // The listing must be checked before its entries are used, since an error ends the call with
    // an exception instead of a partial result.
    if (listing.error() != 0) {
        throwListingError(listing.error(), url);
    }

    // The key is computed once per name and kept beside its entry, so the sort does not compose
    // names again on every comparison.
    struct Keyed {
        std::string key;
        FolderEntry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(listing.entries().size());
    for (const auto& item : listing.entries()) {
        if (skippedNames().contains(item.name)) {
            continue;
        }
        keyed.push_back(Keyed{sortKey(item.name), makeEntry(listing.descriptor(), url, item.name, types)});
    }

    // Two names can differ in bytes yet compose to the same key, such as an accented letter stored
    // whole or as letter plus mark. The stable sort keeps such names in listing order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<FolderEntry> entries;
    entries.reserve(keyed.size());
    for (Keyed& item : keyed) {
        entries.push_back(std::move(item.entry));
    }
    return entries;
}

// The tests run from specific to general and the first match wins, so their order is part of the
// result. A plain folder is decided before its extension matters: a directory named "old.zip" is a
// folder.
FileKind FolderBrowser::fileKind(const std::filesystem::path& url, bool isDirectory, bool isPackage,
                                 const Platform::UniformTypeDatabase& types) {
    std::string extension = lowercased(pathExtension(lastComponent(url)));
    std::optional<Platform::UniformType> type = types.typeForFilenameExtension(extension, TypeFamily::data);

    if (isDirectory && !isPackage) {
        return FileKind::folder;
    }
    // A package that is not an application is not settled here; it goes on through the extension
    // and type tests below like a file.
    if (isPackage) {
        if (extension == "app" || (type && (type->conforms(TypeFamily::applicationBundle) ||
                                            type->conforms(TypeFamily::application)))) {
            return FileKind::app;
        }
    }
    // These fixed extensions are tested ahead of the database type, so they keep their kind even
    // when the database has no type for them.
    if (extension == "dmg" || extension == "iso" || extension == "sparseimage") {
        return FileKind::diskImage;
    }
    if (extension == "zip" || extension == "gz" || extension == "tar" || extension == "7z" ||
        extension == "rar") {
        return FileKind::archive;
    }
    if (!type) {
        return FileKind::other;
    }
    if (type->conforms(TypeFamily::movie) || type->conforms(TypeFamily::video)) {
        return FileKind::video;
    }
    if (type->conforms(TypeFamily::image)) {
        return FileKind::image;
    }
    if (type->conforms(TypeFamily::audio)) {
        return FileKind::audio;
    }
    if (type->conforms(TypeFamily::diskImage)) {
        return FileKind::diskImage;
    }
    if (type->conforms(TypeFamily::archive)) {
        return FileKind::archive;
    }
    // The document families come last because a type may conform to several families; one that
    // conforms to both image and content has already been answered as an image.
    for (TypeFamily family : {TypeFamily::content, TypeFamily::text, TypeFamily::pdf,
                              TypeFamily::presentation, TypeFamily::spreadsheet}) {
        if (type->conforms(family)) {
            return FileKind::document;
        }
    }
    return FileKind::other;
}

} // namespace Wrenbase
