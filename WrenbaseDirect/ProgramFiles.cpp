/*
 * Answers small questions about files, giving an absent, false, empty or fallback value where the
 * file system has no answer; no result is kept between calls.
 */
#include "WrenbaseDirect/ProgramFiles.h"

#include "Platform/DirectoryListing.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace WrenbaseDirect::ProgramFiles {

namespace fs = std::filesystem;

std::optional<Wrenbase::Date> accessDate(const fs::path& path) {
    struct statx info {};
    // statx can succeed without supplying the time asked for, so the returned mask is checked as
    // well.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_ATIME, &info) != 0 ||
        (info.stx_mask & STATX_ATIME) == 0) {
        return std::nullopt;
    }
    return Wrenbase::dateFromTimespec(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
}

bool isRegularFile(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

fs::path resolved(const fs::path& path) {
    std::error_code error;
    // canonical fails when a part of the path does not exist; the fallback only tidies the text,
    // turning "/a/../b" into "/b" without looking at links.
    fs::path real = fs::canonical(path, error);
    return error ? path.lexically_normal() : real;
}

std::vector<std::string> childNames(const fs::path& folder) {
    Platform::DirectoryListing listing(folder);
    std::vector<std::string> names;
    for (const auto& entry : listing.entries()) {
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace WrenbaseDirect::ProgramFiles
