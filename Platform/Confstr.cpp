/*
 * Answers configuration strings by name: the per-user folders are looked up here, other names go
 * to the C library. A folder's path is closed with a slash, then measured and copied, so a caller
 * can ask for the size first and fetch the bytes with a second call.
 */
#include "Platform/Confstr.h"

#include "Platform/UserDatabase.h"
#include "Platform/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace Platform {

namespace {

std::optional<std::string> perUserFolder(int name) {
    switch (name) {
    case userDirectoryName:
        if (auto folder = runtimeFolder()) {
            return folder->native();
        }
        return std::nullopt;
    case userTemporaryDirectoryName:
        if (auto folder = temporaryFolder()) {
            return folder->native();
        }
        return std::nullopt;
    case userCacheDirectoryName:
        return cacheFolder(userHome()).native();
    default:
        return std::nullopt;
    }
}

} // namespace

std::size_t confstr(int name, char* buffer, std::size_t length) {
    if (name != userDirectoryName && name != userTemporaryDirectoryName && name != userCacheDirectoryName) {
        return ::confstr(name, buffer, length);
    }
    auto folder = perUserFolder(name);
    if (!folder) {
        errno = EINVAL;
        return 0;
    }
    if (folder->back() != '/') {
        folder->push_back('/');
    }
    if (buffer != nullptr && length > 0) {
        std::size_t copied = std::min(length - 1, folder->size());
        std::memcpy(buffer, folder->data(), copied);
        buffer[copied] = '\0';
    }
    // Counts the whole value even when the copy was cut: "/run/user/1000/" gives 16, while a
    // buffer of 8 receives "/run/us" and a zero.
    return folder->size() + 1;
}

} // namespace Platform
