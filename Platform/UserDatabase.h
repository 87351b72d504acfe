#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace Platform {

// One entry of the user database.
struct UserRecord {
    std::string name;
    std::string homeDirectory; // empty when the entry records none

    bool operator==(const UserRecord&) const = default;
};

// The entry of `uid` (getpwuid_r), or absent when there is none or the database cannot be read. Thread-safe.
std::optional<UserRecord> userRecord(uid_t uid);

// The home folder a user database entry names; without one, $HOME when it holds an absolute path, else "/".
std::filesystem::path homeFolder(const std::optional<UserRecord>& record);

// The home folder of the process's real user: homeFolder(userRecord(getuid())). Never $HOME first.
std::filesystem::path userHome();

// Whether the user database gives `gid` as the primary group of a user other than `uid`: true, false, or
// absent when the database cannot be read through. Thread-safe.
std::optional<bool> isPrimaryGroupOfAnotherUser(gid_t gid, uid_t uid);

} // namespace Platform
