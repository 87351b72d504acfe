/*
 * Opens a folder by walking down from a root one component at a time, noting the device and inode
 * number of each folder on the way. openAnchored asks componentsBelow for the names to walk, then
 * opens each name relative to the folder above it and records what identityOf reports for the open
 * descriptor, so the chain describes the folders really opened. entryIdentity instead examines a
 * name without opening it.
 */
#include "Platform/AnchoredFolder.h"

#include "Platform/URLPaths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace Platform {

namespace {

FileIdentity identityFrom(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::vector<std::string> parts(const std::filesystem::path& path) {
    std::vector<std::string> result;
    for (const auto& part : path) {
        if (part != "/" && !part.empty()) {
            result.push_back(part.native());
        }
    }
    return result;
}

} // namespace

std::optional<std::vector<std::string>> componentsBelow(const std::filesystem::path& root,
                                                        const std::filesystem::path& folder) {
    std::filesystem::path standardRoot = standardizedPath(root);
    std::filesystem::path standardFolder = standardizedPath(folder);
    // parts drops the leading "/", so without this check "/a/b" would pass as lying below the
    // relative root "a".
    if (standardRoot.is_absolute() != standardFolder.is_absolute() || standardRoot.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> rootParts = parts(standardRoot);
    std::vector<std::string> folderParts = parts(standardFolder);
    if (folderParts.size() < rootParts.size() ||
        !std::equal(rootParts.begin(), rootParts.end(), folderParts.begin())) {
        return std::nullopt;
    }
    // With root "/data" and folder "/data/a/b" this leaves "a" and "b"; for the root itself it is
    // empty.
    return std::vector<std::string>(folderParts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()),
                                    folderParts.end());
}

std::optional<FileIdentity> identityOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    return identityFrom(info);
}

std::optional<FileIdentity> entryIdentity(int folderFd, const std::string& name) {
    struct stat info {};
    if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return identityFrom(info);
}

std::optional<AnchoredFolder> openAnchored(const std::filesystem::path& root,
                                           const std::filesystem::path& folder) {
    std::optional<std::vector<std::string>> below = componentsBelow(root, folder);
    if (!below) {
        errno = EXDEV;
        return std::nullopt;
    }
    AnchoredFolder anchored;
    anchored.folder =
        FileDescriptor(::open(standardizedPath(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!anchored.folder) {
        return std::nullopt;
    }
    // The identity is taken before the end test, so the chain has one entry more than there are
    // names to walk: three for two names, and the root alone when there are none.
    for (std::size_t i = 0;; ++i) {
        std::optional<FileIdentity> identity = identityOf(anchored.folder.get());
        if (!identity) {
            return std::nullopt;
        }
        anchored.chain.push_back(*identity);
        if (i == below->size()) {
            return anchored;
        }
        const std::string& name = (*below)[i];
        // A ".." is a real folder entry, which O_NOFOLLOW would let through, and the walk would
        // climb again.
        if (name == "..") {
            errno = EXDEV;
            return std::nullopt;
        }
        FileDescriptor next(::openat(anchored.folder.get(), name.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
        if (!next) {
            return std::nullopt;
        }
        anchored.folder = std::move(next);
    }
}

} // namespace Platform
