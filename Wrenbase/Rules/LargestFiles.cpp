/*
 * Walks a folder tree and hands each sufficiently large regular file to a callback, together with
 * its size, dates and link count. The walk and the reading of a single path convert statx results
 * through the same function, so both give the same values. For paths known without a walk,
 * isVisible applies the hidden-item and package rules by climbing from the file towards the root.
 */
#include "Wrenbase/Rules/LargestFiles.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/URLPaths.h"
#include "Platform/UniformTypes.h"
#include "Wrenbase/Cancelled.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>

namespace Wrenbase::LargestFiles {

namespace {

// Used both for single reads and as the walker's option; a value added to valuesFrom needs its bit
// here too.
constexpr unsigned valuesMask = STATX_TYPE | STATX_BLOCKS | STATX_ATIME | STATX_MTIME | STATX_NLINK;

// The kernel marks in stx_mask which fields it filled in. The others stay absent, so callers can
// tell an unknown value from a zero.
Values valuesFrom(const struct statx& info) {
    Values values;
    if (info.stx_mask & STATX_BLOCKS) {
        // statx counts blocks of 512 bytes whatever the file system's own block size, so 8 blocks
        // are 4,096 bytes. This is space taken on disk, which for a sparse file is less than its
        // length.
        values.totalFileAllocatedSize = static_cast<std::int64_t>(info.stx_blocks) * 512;
    }
    if (info.stx_mask & STATX_TYPE) {
        values.isRegularFile = S_ISREG(info.stx_mode);
        values.isSymbolicLink = S_ISLNK(info.stx_mode);
    }
    if (info.stx_mask & STATX_ATIME) {
        values.contentAccessDate = dateFromTimespec(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
    }
    if (info.stx_mask & STATX_MTIME) {
        values.contentModificationDate = dateFromTimespec(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    }
    if (info.stx_mask & STATX_NLINK) {
        values.linkCount = info.stx_nlink;
    }
    return values;
}

std::optional<Values> readValuesAt(int dirfd, const char* name) {
    struct statx info {};
    // AT_SYMLINK_NOFOLLOW makes a link report itself, which is what lets callers recognise and
    // reject it.
    if (::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, valuesMask, &info) != 0) {
        return std::nullopt;
    }
    return valuesFrom(info);
}

} // namespace

const std::vector<std::string>& resourceKeys() {
    static const std::vector<std::string> keys = {
        "NSURLTotalFileAllocatedSizeKey",  "NSURLIsRegularFileKey",  "NSURLContentAccessDateKey",
        "NSURLContentModificationDateKey", "NSURLIsSymbolicLinkKey", "NSURLLinkCountKey",
    };
    return keys;
}

std::optional<Values> readValues(const std::filesystem::path& url) {
    return readValuesAt(AT_FDCWD, url.c_str());
}

void enumerate(const std::filesystem::path& root, std::int64_t minBytes, bool skipPackages, const Body& body,
               std::stop_token token) {
    Platform::DirectoryEnumerator::Options options;
    options.skipsHiddenFiles = true;
    options.valuesMask = valuesMask;
    Platform::DirectoryEnumerator walker(root, options);
    std::uint64_t counter = 0;
    while (const auto* item = walker.next()) {
        // Testing the token at every 512th item keeps its cost low; a walk of fewer items ends
        // without looking at it.
        if (++counter % 512 == 0) {
            checkCancellation(token);
        }
        if (!item->values) {
            continue;
        }
        if (item->type == DT_DIR) {
            // Goes by the name alone, since the entry is already known to be a directory;
            // isPackage has to ask the file system for that.
            if (skipPackages && hasPackageExtension(item->name)) {
                walker.skipDescendants();
            }
            continue;
        }
        Values values = valuesFrom(*item->values);
        if (!values.isRegularFile.value_or(false) || values.isSymbolicLink.value_or(false)) {
            continue;
        }
        // An unknown size counts as 0 and so passes only when the minimum is 0 or less.
        std::int64_t size = values.totalFileAllocatedSize.value_or(0);
        if (size < minBytes) {
            continue;
        }
        body(std::filesystem::path(item->path), size, values);
    }
}

bool isVisible(const std::filesystem::path& file, const std::filesystem::path& root) {
    auto count = [](const std::filesystem::path& path) {
        return static_cast<std::size_t>(std::distance(path.begin(), path.end()));
    };
    std::size_t rootCount = count(Platform::standardizedPath(root));
    std::vector<std::filesystem::path> remembered;
    std::filesystem::path current = Platform::standardizedPath(file);
    // Compares depths, not names, so the file must lie below the root. For root "/home/u" and file
    // "/home/u/a/b.txt" the counts are 3 and 5, and the file and "a" are examined. The root itself
    // is not, so a hidden root does not hide its contents.
    while (count(current) > rootCount) {
        // Linux marks hidden items by their leading dot only, so that test also stands for the hidden flag.
        if (current.filename().native().starts_with('.')) {
            return false;
        }
        remembered.push_back(current);
        std::filesystem::path parent = current.parent_path();
        // The parent of "/" is "/" again; without this the loop could fail to end.
        if (parent == current) {
            break;
        }
        current = parent;
    }
    // Index 0 is the file itself, and only the folders around it can make it package content. This
    // runs after the name tests because isPackage may need a stat call.
    for (std::size_t i = 1; i < remembered.size(); ++i) {
        if (isPackage(remembered[i])) {
            return false;
        }
    }
    return true;
}

bool hasPackageExtension(std::string_view name) {
    std::size_t dot = name.rfind('.');
    // A leading dot alone is no extension, nor is a trailing one: ".app" and "name." both fail.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return false;
    }
    std::string extension(name.substr(dot + 1));
    // Lowers ASCII letters only, independent of the locale, so "Foo.APP" is looked up as "app".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return Platform::isPackageExtension(extension);
}

bool isPackage(const std::filesystem::path& folder) {
    if (!hasPackageExtension(folder.filename().native())) {
        return false;
    }
    struct stat info {};
    // stat follows links, so a link with a package extension that leads to a directory counts as a
    // package; a path that cannot be read does not.
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace Wrenbase::LargestFiles
