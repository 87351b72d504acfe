#include "Platform/CloudItems.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace Platform::CloudItems {

void removeCachedValues(const std::filesystem::path& /*url*/) {}

Values read(const std::filesystem::path& url) {
    struct statx info {};
    if (::statx(AT_FDCWD, url.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &info) != 0) {
        throw std::system_error(errno, std::generic_category(), url.native());
    }
    // An item that exists is a local one: no ubiquity value applies to it.
    return Values{};
}

void evictUbiquitousItem(const std::filesystem::path& url) {
    throw std::system_error(ENOTSUP, std::generic_category(), url.native());
}

} // namespace Platform::CloudItems
