#include "Wrenbase/Scan/RealHome.h"

#include <cstdlib>
#include <unistd.h>

namespace Wrenbase::RealHome {

namespace {

// What the file manager would name as the home folder when the database has none.
std::filesystem::path fallbackHome() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    return "/";
}

} // namespace

std::filesystem::path url() {
    return url(&Platform::userRecord);
}

std::filesystem::path url(const UserLookup& lookup) {
    std::optional<Platform::UserRecord> record = lookup(::getuid());
    if (record && !record->homeDirectory.empty()) {
        return record->homeDirectory;
    }
    return fallbackHome();
}

} // namespace Wrenbase::RealHome
