#include "Spacewren/Design/AbbreviatedPath.h"

#include "Wrenbase/Scan/RealHome.h"

namespace Spacewren {

std::string abbreviatedPath(const std::string& path) {
    return abbreviatedPath(path, Wrenbase::RealHome::url().string());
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
