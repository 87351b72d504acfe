/*
 * Packs a file's absolute path and identity into a short byte string and reads it back. Making a
 * bookmark examines the item with stat and writes a header, device, inode and path; reading goes
 * through one decoder that checks the layout before it hands out a field. Resolving examines the
 * recorded path again and compares identities, so a replaced item comes back as stale instead of
 * absent.
 */
#include "Platform/Bookmark.h"

#include "Platform/URLPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

namespace Platform {

namespace {

// "swbm", a format version, the device and the inode (little-endian), then the path's bytes.
constexpr std::string_view magic = "swbm";
constexpr std::uint8_t version = 1;
// The device starts at offset 5, the inode at 13 and the path at 21; decode() relies on these
// offsets.
constexpr std::size_t headerSize = 4 + 1 + 8 + 8;

struct Decoded {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::filesystem::path path;
};

void putNumber(BookmarkData& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Takes the highest byte first, the reverse of putNumber(), so the result does not depend on the
// host's byte order. At least eight bytes must lie at `offset`.
std::uint64_t getNumber(const BookmarkData& data, std::size_t offset) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | data[offset + static_cast<std::size_t>(i)];
    }
    return value;
}

std::optional<Decoded> decode(const BookmarkData& data) {
    // The size test must come first, as the other reads need the header. Asking for more than 21
    // bytes also leaves a path byte for front() below.
    if (data.size() <= headerSize || !std::equal(magic.begin(), magic.end(), data.begin()) ||
        data[4] != version) {
        return std::nullopt;
    }
    std::string path(data.begin() + headerSize, data.end());
    // A zero byte would make stat() examine a shorter path than the recorded one.
    if (path.front() != '/' || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return Decoded{getNumber(data, 5), getNumber(data, 13), std::filesystem::path(std::move(path))};
}

} // namespace

BookmarkData bookmarkData(const std::filesystem::path& url) {
    std::error_code ec;
    std::filesystem::path path = standardizedPath(std::filesystem::absolute(url, ec));
    if (ec) {
        throw BookmarkError("Cannot make a bookmark of \"" + url.native() + "\": " + ec.message());
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        int error = errno;
        throw BookmarkError("Cannot make a bookmark of \"" + path.native() + "\": " + std::strerror(error));
    }
    BookmarkData data(magic.begin(), magic.end());
    data.push_back(version);
    putNumber(data, static_cast<std::uint64_t>(info.st_dev));
    putNumber(data, static_cast<std::uint64_t>(info.st_ino));
    const std::string& bytes = path.native();
    data.insert(data.end(), bytes.begin(), bytes.end());
    return data;
}

std::optional<ResolvedBookmark> resolveBookmarkData(const BookmarkData& data) {
    auto decoded = decode(data);
    if (!decoded) {
        return std::nullopt;
    }
    struct stat info {};
    if (::stat(decoded->path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Saving by renaming a new file over the old one keeps the path but changes the inode, so the
    // bookmark is stale.
    bool same = static_cast<std::uint64_t>(info.st_dev) == decoded->device &&
                static_cast<std::uint64_t>(info.st_ino) == decoded->inode;
    return ResolvedBookmark{decoded->path, !same};
}

std::optional<std::filesystem::path> bookmarkPath(const BookmarkData& data) {
    if (auto decoded = decode(data)) {
        return decoded->path;
    }
    return std::nullopt;
}

bool startAccessingSecurityScopedResource(const std::filesystem::path&) {
    return false;
}

void stopAccessingSecurityScopedResource(const std::filesystem::path&) {}

} // namespace Platform
