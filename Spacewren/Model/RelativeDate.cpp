/*
 * Turns the distance between two moments into a short translated phrase, past or future. The
 * signed difference is split into a direction and an age in seconds. Under a minute and the day
 * names are settled first, then a table of units gives the count.
 */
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
    // The cast drops fractions toward zero, on both sides of now.
    const std::int64_t delta = duration_cast<seconds>(now - date).count();
    const bool past = delta >= 0;
    const std::int64_t age = past ? delta : -delta;
    constexpr std::int64_t minute = 60, hour = 3600, day = 86'400, week = 604'800, month = 2'629'800,
                           year = 31'557'600;
    if (age < minute) {
        return tr("now");
    }
    // Counts elapsed time, not calendar days: from 24 up to 48 hours.
    if (age >= day && age < 2 * day) {
        return past ? tr("yesterday") : tr("tomorrow");
    }
    struct Unit {
        std::int64_t seconds;
        const char* ago;
        const char* ahead;
    };
    // Largest unit first, since the first that fits wins: 200,000 seconds are less than a week, so
    // 200,000 / 86,400 gives "2 days ago". The table holds source texts, and tr() translates them
    // at the time of the call.
    static const Unit units[] = {
        {year, QT_TRANSLATE_N_NOOP("RelativeDate", "%n years ago"),
         QT_TRANSLATE_N_NOOP("RelativeDate", "in %n years")},
        {month, QT_TRANSLATE_N_NOOP("RelativeDate", "%n months ago"),
         QT_TRANSLATE_N_NOOP("RelativeDate", "in %n months")},
        {week, QT_TRANSLATE_N_NOOP("RelativeDate", "%n weeks ago"),
         QT_TRANSLATE_N_NOOP("RelativeDate", "in %n weeks")},
        {day, QT_TRANSLATE_N_NOOP("RelativeDate", "%n days ago"),
         QT_TRANSLATE_N_NOOP("RelativeDate", "in %n days")},
        {hour, QT_TRANSLATE_N_NOOP("RelativeDate", "%n hours ago"),
         QT_TRANSLATE_N_NOOP("RelativeDate", "in %n hours")},
        {minute, QT_TRANSLATE_N_NOOP("RelativeDate", "%n minutes ago"),
         QT_TRANSLATE_N_NOOP("RelativeDate", "in %n minutes")},
    };
    for (const Unit& unit : units) {
        if (age >= unit.seconds) {
            return tr(past ? unit.ago : unit.ahead, static_cast<int>(age / unit.seconds));
        }
    }
    return tr("now");
}

} // namespace Spacewren::RelativeDate
