/*
 * Finds the home folder by passing the process's real user id to a replaceable lookup.
 */
#include "Wrenbase/Scan/RealHome.h"

#include <unistd.h>

namespace Wrenbase::RealHome {

std::filesystem::path url() {
    return url(&Platform::userRecord);
}

std::filesystem::path url(const UserLookup& lookup) {
    return Platform::homeFolder(lookup(::getuid()));
}

} // namespace Wrenbase::RealHome
