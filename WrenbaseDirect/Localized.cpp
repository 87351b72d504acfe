#include "WrenbaseDirect/Localized.h"

#include <libintl.h>

namespace WrenbaseDirect {

std::string localized(const char* english, const char* /*comment*/) {
    return dgettext("wrenbase_direct", english);
}

} // namespace WrenbaseDirect
