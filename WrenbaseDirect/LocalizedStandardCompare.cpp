/*
 * Orders two names by comparing them at successive levels, each ignoring less than the one before.
 * For every level mapped normalises both texts and numericCompare walks them side by side, and the
 * first level that finds a difference decides. A plain comparison settles what the levels leave
 * equal.
 */
#include "WrenbaseDirect/LocalizedStandardCompare.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utf8proc.h>

namespace WrenbaseDirect {

namespace {

// The text mapped by utf8proc; a text that is not UTF-8 is kept as its bytes.
std::string mapped(std::string_view text, int options) {
    utf8proc_uint8_t* out = nullptr;
    utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                           static_cast<utf8proc_ssize_t>(text.size()), &out,
                                           static_cast<utf8proc_option_t>(options));
    // utf8proc_map allocates its result with malloc, so it must be released with free; on failure
    // the pointer stays null and nothing is released.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(out, &std::free);
    if (length < 0) {
        return std::string(text);
    }
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

// Compares byte by byte (code point order for UTF-8), a run of digits against a run of digits by value.
int numericCompare(const std::string& x, const std::string& y) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < x.size() && j < y.size()) {
        if (isDigit(x[i]) && isDigit(y[j])) {
            std::size_t endX = i;
            while (endX < x.size() && isDigit(x[endX])) {
                ++endX;
            }
            std::size_t endY = j;
            while (endY < y.size() && isDigit(y[endY])) {
                ++endY;
            }
            // Leading zeros are skipped but the last digit is kept, so "007" becomes "7" and "000"
            // becomes "0".
            while (i + 1 < endX && x[i] == '0') {
                ++i;
            }
            while (j + 1 < endY && y[j] == '0') {
                ++j;
            }
            // Without leading zeros the longer run is the larger number (2 before 10), and runs of
            // equal length compare as text. Nothing is converted to an integer, so a long run
            // cannot overflow.
            if (endX - i != endY - j) {
                return endX - i < endY - j ? -1 : 1;
            }
            if (int order = std::string_view(x)
                                .substr(i, endX - i)
                                .compare(std::string_view(y).substr(j, endY - j))) {
                return sign(order);
            }
            i = endX;
            j = endY;
            continue;
        }
        // Plain char may be signed; as unsigned values the bytes of non-ASCII characters sort
        // after ASCII, which keeps code point order.
        auto a = static_cast<unsigned char>(x[i]);
        auto b = static_cast<unsigned char>(y[j]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // At most one text has bytes left, and it sorts after the other: "App" against "App 2" gives 0
    // - 1 = -1.
    return (i < x.size()) - (j < y.size());
}

} // namespace

int localizedStandardCompare(std::string_view a, std::string_view b) {
    const int composed = UTF8PROC_STABLE | UTF8PROC_COMPOSE;
    const int levels[] = {
        composed | UTF8PROC_STRIPMARK | UTF8PROC_CASEFOLD, // base letters
        composed | UTF8PROC_CASEFOLD,                      // then accents
        composed,                                          // then letter case and the digits as written
    };
    // "resume" and "Résumé" are equal at the first level and differ at the second, where the
    // accents count.
    for (int options : levels) {
        if (int order = numericCompare(mapped(a, options), mapped(b, options))) {
            return order;
        }
    }
    // Reached by names such as "App 02" and "App 2", whose numbers are equal at every level; here
    // '0' sorts before '2', so "App 02" comes first.
    return sign(mapped(a, composed).compare(mapped(b, composed)));
}

} // namespace WrenbaseDirect
