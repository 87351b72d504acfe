/*
 * Keeps folder bookmarks as a list in the user defaults. Adding, resolving and removing each read
 * the whole list, resolve its entries through Platform and build a new list in the same order.
 * Folders are matched by standardized path, not by comparing bookmark bytes.
 */
#include "Wrenbase/Removal/BookmarkStore.h"

#include "Platform/Bookmark.h"
#include "Platform/URLPaths.h"
#include "Platform/UserDefaults.h"

#include <sys/stat.h>

namespace Wrenbase {

namespace {

using Platform::BookmarkData;
using Platform::UserDefaults;

UserDefaults defaults(const BookmarkStore& store) {
    if (store.suiteName) {
        if (auto suite = UserDefaults::suite(*store.suiteName)) {
            return *suite;
        }
    }
    return UserDefaults::standard();
}

// The stored list; anything but a list of data values reads as empty.
std::vector<BookmarkData> readList(const UserDefaults& defaults, const std::string& key) {
    std::vector<BookmarkData> bookmarks;
    auto list = defaults.list(key);
    if (!list) {
        return bookmarks;
    }
    for (const auto& element : *list) {
        const auto* data = element.as<UserDefaults::Data>();
        if (data == nullptr) {
            // One element of another type discards the entries already read too, so callers get
            // the whole list or nothing.
            return {};
        }
        bookmarks.push_back(*data);
    }
    return bookmarks;
}

void writeList(UserDefaults& defaults, const std::string& key, const std::vector<BookmarkData>& bookmarks) {
    UserDefaults::List list;
    for (const auto& data : bookmarks) {
        list.emplace_back(data);
    }
    defaults.set(key, std::move(list));
}

// Relative paths are first made absolute against the current directory, so both spellings of a
// folder compare equal. If that fails, the path is standardized as given.
std::filesystem::path standardized(const std::filesystem::path& url) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(url, ec);
    return Platform::standardizedPath(ec ? url : absolute);
}

bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    return standardized(a) == standardized(b);
}

// lstat does not follow a final symbolic link, so a link whose target is gone still counts as
// something there.
bool somethingAt(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

void BookmarkStore::add(const std::filesystem::path& url) const {
    // Made before the list is touched: if this throws, the stored list is unchanged.
    BookmarkData fresh = Platform::bookmarkData(url);
    UserDefaults store = defaults(*this);
    std::vector<BookmarkData> kept;
    for (auto& data : readList(store, key)) {
        auto resolved = Platform::resolveBookmarkData(data);
        // An unresolvable entry has no folder to compare, so it is kept. A match is dropped and
        // the fresh bookmark goes last, so adding A again to A, B gives B, A.
        if (!resolved || !sameFolder(resolved->url, url)) {
            kept.push_back(std::move(data));
        }
    }
    kept.push_back(std::move(fresh));
    writeList(store, key, kept);
}

std::vector<std::filesystem::path> BookmarkStore::resolve() const {
    UserDefaults store = defaults(*this);
    std::vector<BookmarkData> stored = readList(store, key);
    std::vector<BookmarkData> updated;
    std::vector<std::filesystem::path> urls;
    for (const auto& data : stored) {
        auto resolved = Platform::resolveBookmarkData(data);
        if (!resolved) {
            updated.push_back(data);
            continue;
        }
        if (resolved->stale) {
            // Access is held only while the new bookmark is made. The catch below lets control
            // reach the matching stop call even when that fails.
            bool accessing = Platform::startAccessingSecurityScopedResource(resolved->url);
            try {
                updated.push_back(Platform::bookmarkData(resolved->url));
            } catch (const Platform::BookmarkError&) {
                // Keeping the stale data means a failed refresh does not lose the folder.
                updated.push_back(data);
            }
            if (accessing) {
                Platform::stopAccessingSecurityScopedResource(resolved->url);
            }
        } else {
            updated.push_back(data);
        }
        // Checked after the entry went into `updated`: a missing folder is left out of the result
        // while its bookmark stays stored.
        if (somethingAt(resolved->url)) {
            urls.push_back(resolved->url);
        }
    }
    // Each stored entry put exactly one into `updated`, so the lists differ only if a refresh
    // changed some data; otherwise nothing is written.
    if (updated != stored) {
        writeList(store, key, updated);
    }
    return urls;
}

void BookmarkStore::remove(const std::filesystem::path& url) const {
    UserDefaults store = defaults(*this);
    std::vector<BookmarkData> kept;
    for (auto& data : readList(store, key)) {
        auto resolved = Platform::resolveBookmarkData(data);
        if (resolved && sameFolder(resolved->url, url)) {
            continue;
        }
        // Not resolvable (the folder is gone) or resolved elsewhere: the path it recorded still says which
        // folder it was made for.
        if (auto recorded = Platform::bookmarkPath(data); recorded && sameFolder(*recorded, url)) {
            continue;
        }
        kept.push_back(std::move(data));
    }
    writeList(store, key, kept);
}

} // namespace Wrenbase
