/*
 * Turns a byte count into a short text such as "46.8 GB". format picks the unit, scales the count
 * and puts the number into a localized pattern; formatNumber writes the number as decimal text and
 * roundHalfEven rounds that text digit by digit. The unit limits depend on this rounding: each
 * lies where the smaller unit would round up to 1,000, so changing a unit's fraction digits means
 * moving its limit too.
 */
#include "Wrenbase/Scan/ByteFormat.h"

#include "Wrenbase/Localized.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace Wrenbase::ByteFormat {

namespace {

// Rounds the decimal digits of `number` (plain fixed notation, non-negative) to `fractionDigits` digits, ties
// to even. Works on the decimal text rather than on the binary value so that 46.85 is a tie, as a reader
// sees it.
std::string roundHalfEven(std::string number, int fractionDigits) {
    std::size_t point = number.find('.');
    std::string whole = point == std::string::npos ? number : number.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : number.substr(point + 1);
    // Pads with zeros so that both cuts below find enough digits: "1" with two fraction digits
    // becomes "1.00". substr throws when its start lies past the end.
    if (fraction.size() < static_cast<std::size_t>(fractionDigits)) {
        fraction.append(static_cast<std::size_t>(fractionDigits) - fraction.size(), '0');
    }
    std::string kept = whole + fraction.substr(0, static_cast<std::size_t>(fractionDigits));
    // A view into `fraction`, which must stay unchanged while `dropped` is read.
    std::string_view dropped = std::string_view(fraction).substr(static_cast<std::size_t>(fractionDigits));

    bool roundUp = false;
    if (!dropped.empty()) {
        char first = dropped.front();
        bool restNonZero = dropped.find_first_not_of('0', 1) != std::string_view::npos;
        if (first > '5' || (first == '5' && restNonZero)) {
            roundUp = true;
        } else if (first == '5') {
            // An exact tie goes to the even neighbour: with one digit kept, 46.85 gives 46.8 (8 is
            // even) and 46.75 gives 46.8 (7 is odd). With no fraction digits, the last whole digit
            // decides.
            roundUp = (kept.back() - '0') % 2 == 1;
        }
    }
    if (roundUp) {
        // Adds one to the last kept digit and carries leftwards through nines: 99.96 with one
        // digit is kept as "999", turns to "000" and gains a leading 1, giving 100.0.
        std::size_t i = kept.size();
        for (;;) {
            if (i == 0) {
                kept.insert(kept.begin(), '1');
                break;
            }
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
    }
    // Counted from the right and after the carry, which may have made the whole part one digit
    // longer.
    std::size_t wholeLength = kept.size() - static_cast<std::size_t>(fractionDigits);
    std::string out = kept.substr(0, wholeLength);
    if (fractionDigits > 0) {
        out += '.';
        out += kept.substr(wholeLength);
    }
    return out;
}

// The number as the shortest decimal that reads back as the same double, rounded to `fractionDigits` with
// ties to even, in `locale`'s decimal separator and without grouping.
std::string formatNumber(double value, int fractionDigits, const Locale& locale) {
    // A finite double in fixed notation can need more than 300 characters, for very large and very
    // small values alike.
    char buffer[512];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string digits = error == std::errc() ? std::string(buffer, end) : std::string("0");
    std::string rounded = roundHalfEven(std::move(digits), fractionDigits);
    std::size_t point = rounded.find('.');
    if (point != std::string::npos) {
        // Swapped in last, because the rounding looks for '.'.
        rounded.replace(point, 1, locale.decimalSeparator);
    }
    return rounded;
}

} // namespace

std::string format(std::int64_t bytes, const Locale& locale) {
    // 999,499 bytes still round to 999 KB; 999,500 would round to 1000 KB, so they go on to the
    // next branch and read "1 MB".
    if (bytes < 999'500) {
        std::int64_t kilobytes = 0;
        if (bytes > 0) {
            double rounded = std::round(static_cast<double>(bytes) / 1'000.0);
            // std::round takes halves away from zero, so 2,500 bytes give 3 KB; the minimum of 1
            // keeps a file of a few bytes from reading "0 KB".
            kilobytes = std::max<std::int64_t>(static_cast<std::int64_t>(rounded), 1);
        }
        return formatText(
            localized("%@ KB", "File size unit: kilobytes. The placeholder is the number, e.g. 12 KB"),
            {formatNumber(static_cast<double>(kilobytes), 0, locale)});
    }
    if (bytes < 999'500'000) {
        return formatText(
            localized("%@ MB", "File size unit: megabytes. The placeholder is the number, e.g. 35 MB"),
            {formatNumber(static_cast<double>(bytes) / 1'000'000.0, 0, locale)});
    }
    // The limit follows the single fraction digit: 999.95 GB would round to 1000.0, so it is shown
    // as "1.00 TB" instead.
    if (bytes < 999'950'000'000) {
        return formatText(
            localized("%@ GB", "File size unit: gigabytes. The placeholder is the number, e.g. 46.8 GB"),
            {formatNumber(static_cast<double>(bytes) / 1'000'000'000.0, 1, locale)});
    }
    return formatText(
        localized("%@ TB", "File size unit: terabytes. The placeholder is the number, e.g. 1.25 TB"),
        {formatNumber(static_cast<double>(bytes) / 1'000'000'000'000.0, 2, locale)});
}

} // namespace Wrenbase::ByteFormat
