#pragma once

#include "Platform/UserDatabase.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace Wrenbase {

// The user's home folder as the user database records it, whatever $HOME says.
namespace RealHome {

// How the user database is asked; the live lookup is Platform::userRecord.
using UserLookup = std::function<std::optional<Platform::UserRecord>(uid_t)>;

// The home folder of the process's real user from the user database; when the entry is missing or records
// no home folder, $HOME when it holds an absolute path, else "/". Never fails.
std::filesystem::path url();
std::filesystem::path url(const UserLookup& lookup);

} // namespace RealHome

} // namespace Wrenbase
