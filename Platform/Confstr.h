#pragma once

#include <cstddef>

namespace Platform {

// The per-user folder names of the system configuration strings.
inline constexpr int userDirectoryName = 65536;          // the user's private folder
inline constexpr int userTemporaryDirectoryName = 65537; // the user's temporary folder
inline constexpr int userCacheDirectoryName = 65538;     // the user's cache folder

// confstr(3) with the per-user folder names, as Platform/UserFolders reads them: the user's private folder
// is runtimeFolder(), the temporary folder temporaryFolder() and the cache folder cacheFolder() of the user's
// home. A folder the reader refuses or that is not set gives no value (the cache folder always has one).
// Values end with "/". Answers the size the whole value needs, its terminating zero included, and copies as
// much as fits of it into `buffer` (always zero-terminated when `length` > 0); 0 with errno EINVAL for a
// folder that has no value. Other names go to the C library's confstr.
std::size_t confstr(int name, char* buffer, std::size_t length);

} // namespace Platform
