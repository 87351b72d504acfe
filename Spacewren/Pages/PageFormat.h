#pragma once

#include "Wrenbase/Date.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <filesystem>

namespace Spacewren {

// A path's raw bytes as text for display and for Qt calls.
QString displayPath(const std::filesystem::path& path);

// A byte count as every size of the pages reads, in the current locale.
QString bytesText(std::int64_t bytes);

// `date` in the local time zone.
QDateTime localDateTime(Wrenbase::Date date);

// Day, month and year in the current locale's order, the month abbreviated ("Mar 4, 2026") or in full
// ("March 4, 2026").
QString dayMonthYearText(Wrenbase::Date date, bool abbreviatedMonth);
QString dayMonthYearText(const QDate& day, bool abbreviatedMonth);

} // namespace Spacewren
