#pragma once

#include "Platform/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// What an entry on disk is: its file system and its serial number there.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// A folder reached from a trusted root one component at a time, never through a symbolic link: the open
// folder and the identity of every folder passed on the way (the root first, the folder itself last).
struct AnchoredFolder {
    FileDescriptor folder;
    std::vector<FileIdentity> chain;
};

// The parts of `folder` below `root`, compared as written after standardising both; absent when `folder` is
// not `root` or inside it.
std::optional<std::vector<std::string>> componentsBelow(const std::filesystem::path& root,
                                                        const std::filesystem::path& folder);

// Opens `folder`, which lies in `root`: the root is opened as it is (it is trusted), every folder below it
// with O_NOFOLLOW | O_DIRECTORY relative to the one above. Absent, with errno set, when `folder` is not in
// `root` (EXDEV) or a component is missing, not a folder or a symbolic link.
std::optional<AnchoredFolder> openAnchored(const std::filesystem::path& root,
                                           const std::filesystem::path& folder);

// The identity of an open file or folder; absent when it cannot be examined.
std::optional<FileIdentity> identityOf(int fd);

// The identity of the entry `name` of an open folder itself (a symbolic link is not followed).
std::optional<FileIdentity> entryIdentity(int folderFd, const std::string& name);

} // namespace Platform
