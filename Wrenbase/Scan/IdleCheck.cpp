#include "Wrenbase/Scan/IdleCheck.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Wrenbase::IdleCheck {

namespace {

struct Attributes {
    bool isFolder = false;
    bool isSymbolicLink = false;
    bool isMountRoot = false;
    std::optional<Date> modified;
    std::int64_t allocated = 0;
    std::uint64_t device = 0;
};

// The item's own attributes (a final symbolic link is not followed, nothing is automounted).
std::optional<Attributes> readAttributes(const std::string& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MTIME | STATX_BLOCKS, &info) != 0 ||
        (info.stx_mask & STATX_TYPE) == 0) {
        return std::nullopt;
    }
    Attributes attributes;
    attributes.isFolder = S_ISDIR(info.stx_mode);
    attributes.isSymbolicLink = S_ISLNK(info.stx_mode);
    attributes.isMountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                             (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    if ((info.stx_mask & STATX_MTIME) != 0) {
        attributes.modified = dateFromTimespec(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    }
    if ((info.stx_mask & STATX_BLOCKS) != 0) {
        attributes.allocated = static_cast<std::int64_t>(info.stx_blocks) * 512;
    }
    attributes.device = (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
    return attributes;
}

// The names in a folder, at most `cap` of them (more could never be visited within the limit). Absent when
// the folder cannot be opened or read to the end of what is needed.
std::optional<std::vector<std::string>> listNames(const std::string& path, std::int64_t cap) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    bool failed = false;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            failed = errno != 0;
            break;
        }
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        names.emplace_back(name);
        if (static_cast<std::int64_t>(names.size()) > cap) {
            break;
        }
    }
    ::closedir(dir);
    if (failed) {
        return std::nullopt;
    }
    return names;
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

enum class Visit { proceed, skipDescendants, stop };

// Depth-first, pre-order enumeration of everything below the root, hidden items and packages included.
// Symbolic links are never followed and another mounted volume is never entered (its root is still visited,
// marked as a mount root). The first error (a folder that cannot be opened or listed, a root that cannot be
// examined) sets `failure` and ends the enumeration. A root that is not a folder has nothing to enumerate.
template <class Visitor>
void enumerate(const std::string& root, const std::optional<Attributes>& rootAttributes, std::int64_t limit,
               Failure& failure, Visitor&& visit) {
    if (!rootAttributes) {
        failure.happened = true;
        return;
    }
    if (!rootAttributes->isFolder) {
        return;
    }
    struct Frame {
        std::string path;
        std::uint64_t device;
        std::vector<std::string> names;
        std::size_t next = 0;
    };
    std::int64_t visited = 0;
    auto open = [&](const std::string& path, std::uint64_t device, std::vector<Frame>& stack) {
        auto names = listNames(path, limit - visited);
        if (!names) {
            failure.happened = true;
            return false;
        }
        stack.push_back(Frame{path, device, std::move(*names)});
        return true;
    };
    std::vector<Frame> stack;
    if (!open(root, rootAttributes->device, stack)) {
        return;
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.names.size()) {
            stack.pop_back();
            continue;
        }
        std::string path = joined(frame.path, frame.names[frame.next]);
        const std::string& name = frame.names[frame.next];
        ++frame.next;
        ++visited;
        auto attributes = readAttributes(path);
        if (attributes && attributes->isFolder && attributes->device != frame.device) {
            attributes->isMountRoot = true;
        }
        std::uint64_t device = frame.device;
        Visit answer = visit(path, name, attributes);
        if (answer == Visit::stop) {
            return;
        }
        if (answer == Visit::proceed && attributes && attributes->isFolder && !attributes->isMountRoot) {
            if (!open(path, device, stack)) {
                return;
            }
        }
    }
}

std::string rootPath(const std::filesystem::path& root) {
    std::string path = root.native();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

bool isIdle(const std::filesystem::path& root, Date cutoff, std::int64_t limit,
            const std::set<std::string>& notEntered, bool examineRoot) {
    std::string path = rootPath(root);
    auto rootAttributes = readAttributes(path);
    if (examineRoot && rootAttributes && rootAttributes->modified && *rootAttributes->modified > cutoff) {
        return false;
    }
    Failure failure;
    std::int64_t visited = 0;
    bool idle = true;
    enumerate(path, rootAttributes, limit, failure,
              [&](const std::string&, const std::string& name, const std::optional<Attributes>& attributes) {
                  if (++visited > limit) {
                      idle = false;
                      return Visit::stop;
                  }
                  if (!notEntered.empty() && notEntered.contains(name) && attributes &&
                      attributes->isFolder) {
                      return Visit::skipDescendants;
                  }
                  if (!attributes || (attributes->modified && *attributes->modified > cutoff)) {
                      idle = false;
                      return Visit::stop;
                  }
                  return Visit::proceed;
              });
    return idle && !failure.happened;
}

std::optional<std::int64_t> idleSize(const std::filesystem::path& root, Date cutoff, std::int64_t limit) {
    std::string path = rootPath(root);
    auto rootAttributes = readAttributes(path);
    if (!rootAttributes || (rootAttributes->modified && *rootAttributes->modified > cutoff)) {
        return std::nullopt;
    }
    if (!rootAttributes->isFolder) {
        return rootAttributes->allocated;
    }
    Failure failure;
    std::int64_t visited = 0;
    std::int64_t total = 0;
    bool idle = true;
    enumerate(path, rootAttributes, limit, failure,
              [&](const std::string&, const std::string&, const std::optional<Attributes>& attributes) {
                  if (++visited > limit || !attributes ||
                      (attributes->modified && *attributes->modified > cutoff)) {
                      idle = false;
                      return Visit::stop;
                  }
                  if (attributes->isMountRoot) {
                      return Visit::skipDescendants;
                  }
                  if (!attributes->isSymbolicLink && !attributes->isFolder) {
                      total += attributes->allocated;
                  }
                  return Visit::proceed;
              });
    if (!idle || failure.happened) {
        return std::nullopt;
    }
    return total;
}

} // namespace Wrenbase::IdleCheck
