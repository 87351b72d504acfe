/*
 * Gathers locale facts from two sources: the identifier from environment variables, the separator
 * and first weekday from the C library's data. A fact whose source gives nothing keeps its
 * default.
 */
#include "Wrenbase/Locale.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace Wrenbase {

namespace {

std::string environmentLocaleName() {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

} // namespace

Locale Locale::current() {
    Locale locale;
    std::string name = environmentLocaleName();
    if (!name.empty() && name != "C" && name != "POSIX") {
        // Cuts off encoding and modifier: "de_DE.UTF-8" gives "de_DE". With neither present, the
        // search returns npos and the whole name stays.
        locale.identifier = name.substr(0, name.find_first_of(".@"));
    }
    locale_t handle = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (handle != static_cast<locale_t>(nullptr)) {
        const char* radix = nl_langinfo_l(RADIXCHAR, handle);
        if (radix != nullptr && *radix != '\0') {
            locale.decimalSeparator = radix;
        }
        // glibc: _NL_TIME_FIRST_WEEKDAY counts 1 = Sunday (relative to the week's reference day, itself a
        // Sunday).
        const char* first = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, handle);
        if (first != nullptr && *first >= 1 && *first <= 7) {
            locale.firstWeekday = *first;
        }
        // The strings from nl_langinfo_l belong to the handle, so what is needed is copied before
        // this.
        freelocale(handle);
    }
    return locale;
}

} // namespace Wrenbase
