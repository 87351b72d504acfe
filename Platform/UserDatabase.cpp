/*
 * Answers questions about users from the system's user database. One path looks up a single user
 * and derives the home folder from the entry; the other walks the whole database to see who has a
 * given primary group. Both start with a modest buffer and double it while the library reports
 * ERANGE, up to 1 MiB.
 */
#include "Platform/UserDatabase.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Platform {

std::optional<UserRecord> userRecord(uid_t uid) {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, so the search then starts at 4096 bytes; eight
    // doublings reach the cap.
    std::size_t size = suggested > 0 ? static_cast<std::size_t>(suggested) : 4096;
    constexpr std::size_t largest = 1 << 20;
    for (;;) {
        std::vector<char> buffer(size);
        passwd entry{};
        passwd* found = nullptr;
        int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && size < largest) {
            size *= 2;
            continue;
        }
        if (error != 0 || found == nullptr) {
            return std::nullopt;
        }
        // The entry's strings lie in `buffer`, so they are copied before it goes.
        UserRecord record;
        record.name = entry.pw_name != nullptr ? entry.pw_name : "";
        record.homeDirectory = entry.pw_dir != nullptr ? entry.pw_dir : "";
        return record;
    }
}

std::filesystem::path homeFolder(const std::optional<UserRecord>& record) {
    if (record && !record->homeDirectory.empty()) {
        return record->homeDirectory;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::filesystem::path(home) : std::filesystem::path("/");
}

std::filesystem::path userHome() {
    return homeFolder(userRecord(::getuid()));
}

std::optional<bool> isPrimaryGroupOfAnotherUser(gid_t gid, uid_t uid) {
    // The enumeration keeps one position for the whole process.
    static std::mutex enumerating;
    const std::lock_guard<std::mutex> lock(enumerating);
    ::setpwent();
    std::vector<char> buffer(16 * 1024);
    // Stays false if the walk reaches the end without a match.
    std::optional<bool> answer = false;
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        int error = ::getpwent_r(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error == ENOENT || (error == 0 && found == nullptr)) {
            break;
        }
        if (error != 0) {
            // A partial walk proves nothing, so "no" becomes "unknown".
            answer.reset();
            break;
        }
        if (entry.pw_gid == gid && entry.pw_uid != uid) {
            answer = true;
            break;
        }
    }
    ::endpwent();
    return answer;
}

} // namespace Platform
