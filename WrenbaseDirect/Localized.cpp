#include "WrenbaseDirect/Localized.h"

#include "Wrenbase/PlatformWords.h"

#include <libintl.h>

namespace WrenbaseDirect {

namespace {
constexpr const char* domain = "wrenbase_direct";
}

std::string localized(const char* english, const char* /*comment*/) {
    return Wrenbase::platformWords(dgettext(domain, english));
}

std::string localizedPlural(const char* one, const char* other, std::int64_t count, const char* /*comment*/) {
    // gettext picks forms by an unsigned count; a negative count has none and takes the form of 0.
    return Wrenbase::platformWords(
        dngettext(domain, one, other, static_cast<unsigned long>(count < 0 ? 0 : count)));
}

} // namespace WrenbaseDirect
