#include "Spacewren/Model/RelativeDate.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdint>

namespace Spacewren::RelativeDate {

namespace {

QString tr(const char* text, int count = -1) {
    return QCoreApplication::translate("RelativeDate", text, nullptr, count);
}

} // namespace

QString text(Wrenbase::Date date, Wrenbase::Date now) {
    using namespace std::chrono;
    const std::int64_t delta = duration_cast<seconds>(now - date).count();
    const bool past = delta >= 0;
    const std::int64_t age = past ? delta : -delta;
    constexpr std::int64_t minute = 60, hour = 3600, day = 86'400, week = 604'800, month = 2'629'800,
                           year = 31'557'600;
    if (age < minute) {
        return tr("now");
    }
    if (age >= day && age < 2 * day) {
        return past ? tr("yesterday") : tr("tomorrow");
    }
    // English ships without a table, so each count has its singular and its plural source text.
    struct Unit {
        std::int64_t seconds;
        const char* agoOne;
        const char* agoMany;
        const char* aheadOne;
        const char* aheadMany;
    };
    static const Unit units[] = {
        {year, "%n year ago", "%n years ago", "in %n year", "in %n years"},
        {month, "%n month ago", "%n months ago", "in %n month", "in %n months"},
        {week, "%n week ago", "%n weeks ago", "in %n week", "in %n weeks"},
        {day, "%n day ago", "%n days ago", "in %n day", "in %n days"},
        {hour, "%n hour ago", "%n hours ago", "in %n hour", "in %n hours"},
        {minute, "%n minute ago", "%n minutes ago", "in %n minute", "in %n minutes"},
    };
    for (const Unit& unit : units) {
        if (age >= unit.seconds) {
            const int count = static_cast<int>(age / unit.seconds);
            const char* source = past ? (count == 1 ? unit.agoOne : unit.agoMany)
                                      : (count == 1 ? unit.aheadOne : unit.aheadMany);
            return tr(source, count);
        }
    }
    return tr("now");
}

} // namespace Spacewren::RelativeDate
