/*
 * Turns paths, byte counts and dates into display text; the two date overloads meet in the one
 * that edits the locale's format.
 */
#include "Spacewren/Pages/PageFormat.h"

#include "Wrenbase/Scan/ByteFormat.h"

#include <QFile>
#include <QLocale>

#include <chrono>

namespace Spacewren {

QString displayPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString bytesText(std::int64_t bytes) {
    return QString::fromStdString(Wrenbase::ByteFormat::format(bytes, Wrenbase::Locale::current()));
}

QDateTime localDateTime(Wrenbase::Date date) {
    // Cut to whole milliseconds, the unit Qt's epoch call takes.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

QString dayMonthYearText(Wrenbase::Date date, bool abbreviatedMonth) {
    return dayMonthYearText(localDateTime(date).date(), abbreviatedMonth);
}

QString dayMonthYearText(const QDate& day, bool abbreviatedMonth) {
    const QLocale locale;
    // The locale's long date without its weekday keeps the locale's order of day, month and year.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Longer patterns go first, so the weekday takes its comma with it: "dddd, MMMM d, yyyy"
    // becomes "MMMM d, yyyy", where removing "dddd" first would leave ", MMMM d, yyyy".
    for (const QString& weekday : {QStringLiteral("dddd, "), QStringLiteral("dddd "),
                                   QStringLiteral(", dddd"), QStringLiteral("dddd")}) {
        format.remove(weekday);
    }
    if (abbreviatedMonth) {
        format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    }
    return locale.toString(day, format.trimmed());
}

} // namespace Spacewren
