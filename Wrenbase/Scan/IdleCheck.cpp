/*
 * Walks a tree by attributes alone to decide whether it has been left untouched since a cutoff,
 * and optionally adds up its file sizes. Both public functions normalize the root path, read the
 * root's attributes and pass them to one shared enumeration, which calls a visitor for each item.
 * The visitor ends the walk at the first sign of activity by clearing a local flag, while errors
 * of the walk itself arrive through a separate failure flag. An idle answer needs both flags to be
 * in order.
 */
#include "Wrenbase/Scan/IdleCheck.h"

#include "Platform/DirectoryEnumerator.h"

#include <fcntl.h>
#include <sys/stat.h>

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

constexpr unsigned int attributesMask = STATX_TYPE | STATX_MTIME | STATX_BLOCKS;

std::optional<Attributes> attributesFrom(const struct statx& info) {
    // Without a type, folders and links cannot be told from files, so the whole item counts as
    // unexamined.
    if ((info.stx_mask & STATX_TYPE) == 0) {
        return std::nullopt;
    }
    Attributes attributes;
    attributes.isFolder = S_ISDIR(info.stx_mode);
    attributes.isSymbolicLink = S_ISLNK(info.stx_mode);
    // The attribute bit means something only when the file system reports support for it in
    // stx_attributes_mask, so both are tested.
    attributes.isMountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                             (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    if ((info.stx_mask & STATX_MTIME) != 0) {
        attributes.modified = dateFromTimespec(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    }
    if ((info.stx_mask & STATX_BLOCKS) != 0) {
        attributes.allocated = static_cast<std::int64_t>(info.stx_blocks) * 512;
    }
    // Major and minor numbers share one integer so that devices compare with a single test: major
    // 8, minor 1 becomes 0x800000001.
    attributes.device = (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
    return attributes;
}

// The item's own attributes (a final symbolic link is not followed, nothing is automounted).
std::optional<Attributes> readAttributes(const std::string& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, attributesMask, &info) != 0) {
        return std::nullopt;
    }
    return attributesFrom(info);
}

// A visitor's answer steers the walk: skipDescendants leaves out only what lies below the current
// item, while stop ends the whole enumeration.
enum class Visit { proceed, skipDescendants, stop };

// Depth-first, pre-order enumeration of everything below the root, hidden items and packages included.
// Symbolic links are never followed; the root of another mounted volume is marked as such, and the visitor
// decides whether it is entered. The first error (a folder that cannot be opened or listed, a root that
// cannot be examined) sets `failure` and ends the enumeration. A root that is not a folder has nothing to
// enumerate.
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
    Platform::DirectoryEnumerator::Options options;
    options.stopsOnError = true;
    options.followsRootLink = false;
    options.valuesMask = attributesMask;
    options.itemLimit = limit;
    Platform::DirectoryEnumerator walker(root, options);
    while (const auto* item = walker.next()) {
        std::optional<Attributes> attributes;
        if (item->values) {
            attributes = attributesFrom(*item->values);
        }
        // A folder on a device other than the root's is marked as well, which covers mounts whose
        // attribute bit was not reported.
        if (attributes && attributes->isFolder && attributes->device != rootAttributes->device) {
            attributes->isMountRoot = true;
        }
        Visit answer = visit(item->path, item->name, attributes);
        // Stopping early leaves `failure` unset, so the visitor has to record its own reason for
        // stopping.
        if (answer == Visit::stop) {
            return;
        }
        if (answer == Visit::skipDescendants) {
            walker.skipDescendants();
        }
    }
    failure.happened = walker.hadError();
}

// With a trailing slash the system would resolve a symbolic link at the root despite
// AT_SYMLINK_NOFOLLOW, so the slashes are removed. The path "/" stays as it is.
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
    // An unreadable root passes this test but not the walk: enumerate receives the empty
    // attributes and reports a failure, so the answer is still false.
    if (examineRoot && rootAttributes && rootAttributes->modified && *rootAttributes->modified > cutoff) {
        return false;
    }
    Failure failure;
    std::int64_t visited = 0;
    bool idle = true;
    enumerate(path, rootAttributes, limit, failure,
              [&](const std::string&, const std::string& name, const std::optional<Attributes>& attributes) {
                  // The item is counted before anything else is asked of it, so folders in
                  // `notEntered` use up the limit too. With a limit of 3, a fourth visit makes the
                  // tree not idle.
                  if (++visited > limit) {
                      idle = false;
                      return Visit::stop;
                  }
                  // This must come before the date test, otherwise a recent change to an excluded
                  // folder would keep the tree busy. A file with such a name gets no exemption.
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
    // A root that is not a folder is answered here, because enumerate has nothing to visit for it
    // and the total would stay 0.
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
                  // The date of the mounted folder was already tested above; skipping now keeps
                  // the other volume's contents out of both the check and the total.
                  if (attributes->isMountRoot) {
                      return Visit::skipDescendants;
                  }
                  // Folders and symbolic links take part in the date check, but their own blocks
                  // are not added.
                  if (!attributes->isSymbolicLink && !attributes->isFolder) {
                      total += attributes->allocated;
                  }
                  return Visit::proceed;
              });
    // A partial total is never returned: one recent item or one error discards the sum.
    if (!idle || failure.happened) {
        return std::nullopt;
    }
    return total;
}

} // namespace Wrenbase::IdleCheck
