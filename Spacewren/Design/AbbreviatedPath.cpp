#include "Spacewren/Design/AbbreviatedPath.h"

#include "Wrenbase/Scan/RealHome.h"

namespace Spacewren {

std::string abbreviatedPath(const std::string& path) {
    // Read once: a list abbreviates a path for every row it draws, and the user database is a file.
    static const std::string home = Wrenbase::RealHome::url().string();
    return abbreviatedPath(path, home);
}

std::string abbreviatedPath(const std::string& path, const std::string& home) {
    if (path == home) {
        return "~";
    }
    if (path.size() > home.size() && path.compare(0, home.size(), home) == 0 && path[home.size()] == '/') {
        return "~" + path.substr(home.size());
    }
    return path;
}

} // namespace Spacewren
